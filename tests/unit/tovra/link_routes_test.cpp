// Where a page's requests to go somewhere end up: nothing leaves without a person's gesture,
// the service's own links stay in the client, empty pop-ups wait for their first navigation.
#include <gtest/gtest.h>

#include "tovra/link_routes.hpp"

namespace {

using kestu::runtime::NavigationRequest;
using tovra::LinkRoute;
using Kind = NavigationRequest::Kind;

// The cases compare whole origins against these rules: scheme and host must both match, and a host
// that merely starts with chat.test does not count as the service.
const tovra::LinkRules kRules{"https://chat.test", {"https://login.test"}, "kestu://localhost"};

// The defaults describe a person's plain left click on a link, so a case spells out only what
// differs. Cases fill the fields by position, so a new field belongs at the end; put elsewhere, it
// would shift the meaning of the rows below.
struct Asked {
  std::string url;
  Kind kind = Kind::LinkClicked;
  bool gesture = true;
  unsigned button = 1;
  bool ctrl = false;
  bool shift = false;
  bool redirect = false;
};

// Copies the fields one by one. A field added to Asked has no effect on a route until it is copied
// here too.
NavigationRequest request(const Asked& a) {
  NavigationRequest r;
  r.url = a.url;
  r.kind = a.kind;
  r.user_gesture = a.gesture;
  r.mouse_button = a.button;
  r.ctrl = a.ctrl;
  r.shift = a.shift;
  r.redirect = a.redirect;
  return r;
}

// Covers navigations inside an existing view, where the kind of request matters as much as its
// target. Only a clicked link can be sent out or dropped; form submissions and other loads stay
// Here even for a foreign origin.
TEST(LinkRoutes, NavigationsLeaveOnlyOnAGestureAndTheServiceStaysInTheClient) {
  struct Case {
    Asked asked;
    LinkRoute want;
  };
  // Rows to read in pairs: a click without a gesture goes Nowhere even for the service's own page,
  // yet the same click marked as a redirect stays Here. A plain click on the sign-in origin stays
  // Here, but with ctrl it goes to the browser, while the service's own link opens an in-app
  // window. Button 2, ctrl and shift each ask for that other window on their own.
  const std::vector<Case> cases = {
      {{"https://chat.test/thread/1"}, LinkRoute::Here},
      {{"https://login.test/oauth"}, LinkRoute::Here},
      {{"https://example.org/"}, LinkRoute::Browser},
      {{"mailto:a@example.org"}, LinkRoute::Browser},
      // a file the service's page made, saved by a click (an <a download>), reaches WebKit; a
      // blob: of any other origin is not the page's own
      {{"blob:https://chat.test/0b6c1d2e-3f40-4a5b-8c6d-7e8f90a1b2c3"}, LinkRoute::Here},
      {{"data:text/plain;base64,bm90ZXM="}, LinkRoute::Here},
      {{"blob:https://ads.example/0b6c1d2e-3f40-4a5b-8c6d-7e8f90a1b2c3"}, LinkRoute::Browser},
      {{"blob:https://chat.test.evil/0b6c"}, LinkRoute::Browser},
      {{"blob:null/0b6c"}, LinkRoute::Browser},
      {{"blob:https://chat.test/0b6c", Kind::LinkClicked, false}, LinkRoute::Nowhere},
      // a script's a.click()
      {{"https://example.org/", Kind::LinkClicked, false}, LinkRoute::Nowhere},
      {{"https://chat.test/thread/1", Kind::LinkClicked, false}, LinkRoute::Nowhere},
      // another window asked for: the service's own in-app, everything else to the browser
      {{"https://chat.test/file", Kind::LinkClicked, true, 2}, LinkRoute::InAppWindow},
      {{"https://chat.test/file", Kind::LinkClicked, true, 1, true}, LinkRoute::InAppWindow},
      {{"https://chat.test/file", Kind::LinkClicked, true, 1, false, true}, LinkRoute::InAppWindow},
      {{"https://example.org/", Kind::LinkClicked, true, 2}, LinkRoute::Browser},
      {{"https://login.test/oauth", Kind::LinkClicked, true, 1, true}, LinkRoute::Browser},
      // what no click on a link started stays in the view and never leaves
      {{"https://example.org/", Kind::Other, false}, LinkRoute::Here},
      {{"https://example.org/", Kind::FormSubmitted, true}, LinkRoute::Here},
      {{"https://example.org/", Kind::LinkClicked, false, 0, false, false, true}, LinkRoute::Here},
  };
  for (const auto& c : cases)
    EXPECT_EQ(tovra::navigation_route(kRules, request(c.asked)), c.want)
        << c.asked.url << " gesture " << c.asked.gesture << " button " << c.asked.button;
}

TEST(LinkRoutes, NewWindowsOpenOnlyOnAGesture) {
  struct Case {
    std::string url;
    bool gesture;
    LinkRoute want;
  };
  // The gesture decides first: without one even about:blank goes Nowhere. With one, the sign-in
  // origin gets an in-app pop-up, unlike a ctrl-click on the same address, which leaves for the
  // browser. An empty address counts as about:blank, which is what window.open() without an
  // address asks for.
  const std::vector<Case> cases = {
      {"https://chat.test/popup.html", true, LinkRoute::InAppPopup},
      {"https://login.test/oauth", true, LinkRoute::InAppPopup},
      {"https://example.org/", true, LinkRoute::Browser},
      {"kestu://localhost/index.html", true, LinkRoute::Browser},
      {"about:blank", true, LinkRoute::EmptyPopup},
      {"", true, LinkRoute::EmptyPopup},
      {"https://chat.test/popup.html", false, LinkRoute::Nowhere},
      {"https://example.org/", false, LinkRoute::Nowhere},
      {"about:blank", false, LinkRoute::Nowhere},
  };
  for (const auto& c : cases) {
    // Only the address and the gesture vary; kind, button and modifier keys keep the defaults of a
    // plain click.
    Asked asked{c.url};
    asked.gesture = c.gesture;
    EXPECT_EQ(tovra::new_window_route(kRules, request(asked)), c.want) << c.url << " gesture " << c.gesture;
  }
}

TEST(LinkRoutes, ARefusedOpenUrlNeedsAPressOnTheServicesPage) {
  struct Case {
    // page is where the request came from and url is where it wants to go; each is judged
    // separately.
    std::string page, url;
    bool pressed;
    LinkRoute want;
  };
  // Two conditions must hold together: a press, and a page on the service's own origin. The
  // sign-in page fails the second, although its address may load in the client. Once both hold,
  // the target picks the route: the service's own address opens an in-app window, while tel: and
  // foreign addresses go to the browser.
  const std::vector<Case> cases = {
      {"https://chat.test/chat.html", "https://example.org/", true, LinkRoute::Browser},
      {"https://chat.test/chat.html", "tel:+123", true, LinkRoute::Browser},
      {"https://chat.test/chat.html", "https://chat.test/file?id=1", true, LinkRoute::InAppWindow},
      {"https://chat.test/chat.html", "https://example.org/", false, LinkRoute::Nowhere},
      {"https://chat.test/chat.html", "https://chat.test/file?id=1", false, LinkRoute::Nowhere},
      {"https://login.test/oauth", "https://example.org/", true, LinkRoute::Nowhere},
      {"https://evil.test/", "https://example.org/", true, LinkRoute::Nowhere},
  };
  for (const auto& c : cases)
    EXPECT_EQ(tovra::refused_open_url_route(kRules, c.page, c.url, c.pressed), c.want)
        << c.page << " -> " << c.url << " pressed " << c.pressed;
}

TEST(LinkRoutes, AnEmptyPopupStaysForTheServiceAndSignInAndGoesToTheBrowserOtherwise) {
  struct Case {
    std::string url;
    LinkRoute want;
  };
  // No gesture is asked for here, as the window is already open and only its address is in
  // question. about:blank keeps it waiting. The http: row leaves for the browser because the
  // scheme is part of the origin, so the right host alone is not enough.
  const std::vector<Case> cases = {
      {"about:blank", LinkRoute::Here},
      {"https://chat.test/attachment/9", LinkRoute::Here},
      {"https://login.test/oauth?state=1", LinkRoute::Here},
      {"https://example.org/article", LinkRoute::Browser},
      {"http://chat.test/attachment/9", LinkRoute::Browser},
      {"https://chat.test.evil.org/", LinkRoute::Browser},
  };
  for (const auto& c : cases) EXPECT_EQ(tovra::popup_route(kRules, c.url), c.want) << c.url;
}

}  // namespace
