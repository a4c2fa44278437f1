#pragma once
// What the framework keeps for one document of a web view, a page, lives as long as that page:
// parked channel values and page listener records go when a new document commits in the web
// view, and all of them when the web view goes.
#include "kestu/forward.hpp"

namespace kestu {

class Webview;

// A new document has committed in `webview` (its page number has just been counted), on the
// main thread.
void page_committed(AppManager& manager, const Webview& webview);

// `webview` has left the registry: nothing of its pages can be asked for any more.
void webview_gone(AppManager& manager, const Webview& webview);

}  // namespace kestu
