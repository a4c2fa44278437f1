#pragma once
// The rules for where a page's request to go somewhere ends up, in plain C++: the service's own
// origin stays in the client, sign-in pop-ups too, the rest goes to the desktop's browser, and
// nothing at all goes anywhere unless a person asked for it.
#include <string>
#include <vector>

#include "kestu/desktop/pending_webview.hpp"

namespace tovra {

struct LinkRules {
  // "https://<service host>"
  std::string service_origin;
  // Origins whose pop-ups open in-app, for sign-in flows that need window.opener.
  std::vector<std::string> sign_in_origins;
  std::string app_origin = "kestu://localhost";
};

// What becomes of one request of a page.
enum class LinkRoute {
  // Loads where it was asked to load (the view itself, or the pop-up WebKit asked for).
  Here,
  // A window of the client's own that loads the URL and shares the chat's session.
  InAppWindow,
  // The pop-up the page asked for, in-app: it knows its opener.
  InAppPopup,
  // An empty pop-up, decided when it first navigates (popup_route).
  EmptyPopup,
  // The desktop's handler for the URL.
  Browser,
  // Nothing opens or loads; the refusal is logged.
  Nowhere,
};

// A navigation WebKit is about to make in a view.
[[nodiscard]] LinkRoute navigation_route(const LinkRules& rules, const kestu::runtime::NavigationRequest& request);
// A new window a page asks for (a link with a target WebKit sees, window.open).
[[nodiscard]] LinkRoute new_window_route(const LinkRules& rules, const kestu::runtime::NavigationRequest& request);
// The opener's open_url that access control refused to the page at `page_url`; `pressed`:
// a person pressed a button or key on that view just before.
[[nodiscard]] LinkRoute refused_open_url_route(const LinkRules& rules, const std::string& page_url,
                                               const std::string& url, bool pressed);
// The first navigation of a pop-up opened empty: Here keeps it, Browser hands the URL on and
// closes the pop-up. The click that opened the pop-up vouches for it.
[[nodiscard]] LinkRoute popup_route(const LinkRules& rules, const std::string& url);

}  // namespace tovra
