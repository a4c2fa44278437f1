#pragma once
// Files dragged over and dropped on a web view, as window events.
#include <webkit2/webkit2.h>

#include "kestu/runtime/webview/entry.hpp"

namespace kestu::runtime {

void connect_drag_drop_handlers(WebKitWebView* view, WebviewState& state);

}  // namespace kestu::runtime
