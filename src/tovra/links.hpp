#pragma once
// Where the chat page's links and pop-ups go. Only the service's own pages (and those of the
// configured sign-in providers) load in the client; every link the user sends elsewhere is
// handed to the desktop's browser, so a click is never lost and the chat never replaced.
// Nothing leaves the client unless a person asked for it: WebKit vouches for the gesture of
// the navigations it hands over, and a press seen natively on the web view for the links the
// page's link-click script asks the opener for.
#include "kestu/manager/link_policy.hpp"
#include "tovra/link_routes.hpp"

namespace tovra {

// The rules this build was made with (service host and sign-in origins from build time).
[[nodiscard]] LinkRules link_rules();

[[nodiscard]] kestu::LinkPolicy link_policy(LinkRules rules);

}  // namespace tovra
