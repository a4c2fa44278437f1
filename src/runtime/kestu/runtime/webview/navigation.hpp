#pragma once
// A web view's navigation and new-window decisions.
#include <webkit2/webkit2.h>

#include "kestu/runtime/webview/entry.hpp"

namespace kestu::runtime {

void connect_navigation_handlers(WebKitWebView* view, WebviewState& state);

}  // namespace kestu::runtime
