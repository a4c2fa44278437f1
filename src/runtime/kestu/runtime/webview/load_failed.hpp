#pragma once
// Failed loads and TLS errors of a web view, handed to the application's load-trouble hook.
#include <webkit2/webkit2.h>

#include "kestu/runtime/webview/entry.hpp"

namespace kestu::runtime {

void connect_load_failed_handlers(WebKitWebView* view, WebviewState& state);

}  // namespace kestu::runtime
