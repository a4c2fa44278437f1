#pragma once
// An ended web process, handed to the application's load-trouble hook.
#include <webkit2/webkit2.h>

#include "kestu/runtime/webview/entry.hpp"

namespace kestu::runtime {

void connect_web_process_handlers(WebKitWebView* view, WebviewState& state);

}  // namespace kestu::runtime
