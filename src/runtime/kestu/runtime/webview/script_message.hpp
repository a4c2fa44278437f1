#pragma once
// The script-message channel window.ipc.postMessage speaks over.
#include <webkit2/webkit2.h>

#include "kestu/runtime/webview/entry.hpp"

namespace kestu::runtime {

void connect_script_message_handler(WebKitWebView* view, WebviewState& state);

}  // namespace kestu::runtime
