#include "tovra/link_routes.hpp"

#include <algorithm>

#include "kestu/util/url.hpp"

namespace tovra {

namespace {

using kestu::runtime::NavigationRequest;

std::string origin_of(const std::string& url) {
  auto parsed = kestu::util::Url::parse(url);
  return parsed ? parsed->origin() : "null";
}

bool of_service(const LinkRules& rules, const std::string& url) { return origin_of(url) == rules.service_origin; }

bool sign_in(const LinkRules& rules, const std::string& url) {
  const std::string origin = origin_of(url);
  return std::find(rules.sign_in_origins.begin(), rules.sign_in_origins.end(), origin) != rules.sign_in_origins.end();
}

bool in_app(const LinkRules& rules, const std::string& url) {
  return of_service(rules, url) || sign_in(rules, url) || origin_of(url) == rules.app_origin;
}

bool blank(const std::string& url) { return url.empty() || url == "about:blank"; }

// A file the service's page made itself: a blob: URL names the origin of the document that
// made it, and a data: URL is made by the document that follows it. Clicked, such a link is
// the page saving its file (an <a download>), which WebKit turns into a download; the download
// code then judges where it came from. A blob: of another origin is not the service's.
bool own_file(const LinkRules& rules, const std::string& url) {
  if (url.starts_with("data:")) return true;
  return url.starts_with("blob:") && of_service(rules, url.substr(5));
}

}  // namespace

LinkRoute navigation_route(const LinkRules& rules, const NavigationRequest& request) {
  // Redirects, form posts and script navigations stay in the view, so a sign-in that passes
  // through another site keeps working; they never leave it.
  if (request.kind != NavigationRequest::Kind::LinkClicked || request.redirect) return LinkRoute::Here;
  // A script's a.click() on a link: no person asked for it to go anywhere.
  if (!request.user_gesture) return LinkRoute::Nowhere;
  // A middle click, or Ctrl or Shift held, asks for another window: never this view.
  const bool elsewhere = request.mouse_button == 2 || request.ctrl || request.shift;
  if (elsewhere) return of_service(rules, request.url) ? LinkRoute::InAppWindow : LinkRoute::Browser;
  if (own_file(rules, request.url)) return LinkRoute::Here;
  return in_app(rules, request.url) ? LinkRoute::Here : LinkRoute::Browser;
}

LinkRoute new_window_route(const LinkRules& rules, const NavigationRequest& request) {
  if (!request.user_gesture) return LinkRoute::Nowhere;
  if (blank(request.url)) return LinkRoute::EmptyPopup;
  // The app's own scheme opens no pop-up: its pages are the client's, not a sign-in's.
  if (of_service(rules, request.url) || sign_in(rules, request.url)) return LinkRoute::InAppPopup;
  return LinkRoute::Browser;
}

LinkRoute refused_open_url_route(const LinkRules& rules, const std::string& page_url, const std::string& url,
                                 bool pressed) {
  // Other remote pages get nothing; the service's page, only what its user's press asked for.
  if (!of_service(rules, page_url) || !pressed) return LinkRoute::Nowhere;
  // The link-click script asks for a new window this way too, for the service's own links:
  // those keep the session.
  return of_service(rules, url) ? LinkRoute::InAppWindow : LinkRoute::Browser;
}

LinkRoute popup_route(const LinkRules& rules, const std::string& url) {
  if (blank(url) || of_service(rules, url) || sign_in(rules, url)) return LinkRoute::Here;
  return LinkRoute::Browser;
}

}  // namespace tovra
