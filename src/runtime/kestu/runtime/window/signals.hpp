#pragma once
#include "kestu/runtime/desktop_runtime.hpp"

namespace kestu::runtime {

// Connects the GTK signals of a new window; each becomes a queued native window event.
void connect_window_signals(DesktopRuntime& runtime, WindowId id, WindowWrapper& window);

// Creates the web view that fills a new window (the web-view layer).
Result<> create_content_webview(DesktopRuntime& runtime, WindowId id, WindowWrapper& window,
                                std::shared_ptr<PendingWebview> pending, WebviewId webview_id);

}  // namespace kestu::runtime
