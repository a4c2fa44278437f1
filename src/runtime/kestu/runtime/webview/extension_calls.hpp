#pragma once
// Where the runtime tells its native extensions (extension.hpp) of its web contexts, web views
// and downloads; the runtime's own, not for applications.
#include <webkit2/webkit2.h>

#include "kestu/runtime/webview/entry.hpp"

namespace kestu::runtime {

class DesktopRuntime;

// Connects the web view's hooks and tells the extensions of it; nothing without extensions.
void connect_extension_hooks(WebKitWebView* view, WebviewState& state);
void tell_extensions_of_context(DesktopRuntime& runtime, WebKitWebContext* context);
void tell_extensions_of_download(DesktopRuntime& runtime, WebKitDownload* download);

}  // namespace kestu::runtime
