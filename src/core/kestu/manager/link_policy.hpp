#pragma once
// How an application wants the links and pop-ups of its pages handled: what may load in a web
// view, which new windows open in-app, whether a page may close its window, and what becomes
// of a link the link-click script wanted opened when access control refused the page. Asked
// on the main thread, from WebKit's signals (the refused link: from the IPC handler), so a
// hook must not wait; anything slow goes to a worker.
#include <functional>
#include <string>

#include "kestu/manager/webview_builder.hpp"
#include "kestu/desktop/pending_webview.hpp"

namespace kestu {

class AppHandle;
class Webview;

struct LinkPolicy {
  // Asked before the web view's other navigation handlers; false keeps the page where it is.
  std::function<bool(const AppHandle&, const Webview&, const runtime::NavigationRequest&)> navigation;
  // A page asking for a new window, for web views built without a handler of their own: the
  // navigation that asks (its URL, "about:blank" for an empty window, and whether a user's
  // gesture started it).
  std::function<NewWindowResponse(const AppHandle&, const Webview&, const runtime::NavigationRequest&)> new_window;
  // window.close() from a page: true lets the window close.
  std::function<bool(const AppHandle&, const Webview&)> page_close;
  // The opener's open_url, refused to this page by access control: its page URL and `url`.
  std::function<void(const AppHandle&, const Webview&, const std::string& page_url, const std::string& url)>
      refused_open_url;
};

}  // namespace kestu
