#pragma once
// Where the chat page's links and pop-ups go. Only the service's own pages (and those of the
// configured sign-in providers) load in the client; every link the user sends elsewhere is
// handed to the desktop's browser, so a click is never lost and the chat never replaced.
#include <string>
#include <vector>

#include "core/manager/link_policy.hpp"

namespace tovra {

struct LinkRules {
  // "https://<service host>"
  std::string service_origin;
  // Origins whose pop-ups open in-app, for sign-in flows that need window.opener.
  std::vector<std::string> sign_in_origins;
  std::string app_origin = "kestu://localhost";
};

// The rules this build was made with (service host and sign-in origins from build time).
[[nodiscard]] LinkRules link_rules();

[[nodiscard]] kestu::LinkPolicy link_policy(LinkRules rules);

}  // namespace tovra
