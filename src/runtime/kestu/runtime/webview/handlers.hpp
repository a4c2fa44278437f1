#pragma once
// A new web view's WebKit signal handlers, each part connected by the file of its concern.
#include <webkit2/webkit2.h>

#include "kestu/runtime/webview/entry.hpp"

namespace kestu::runtime {

void connect_webview_handlers(WebKitWebView* view, WebviewState& state);

}  // namespace kestu::runtime
