#pragma once
// WebKit signal handlers of a web view, edge resizing, placement and automation.
#include <webkit2/webkit2.h>

#include "kestu/runtime/webview/entry.hpp"
#include "kestu/runtime/window_store.hpp"

namespace kestu::runtime {

class DesktopRuntime;

void connect_webview_handlers(WebKitWebView* view, WebviewState& state);
// The parts it connects, one file each.
void connect_navigation_handlers(WebKitWebView* view, WebviewState& state);
void connect_script_message_handler(WebKitWebView* view, WebviewState& state);
void connect_drag_drop_handlers(WebKitWebView* view, WebviewState& state);
void connect_load_failed_handlers(WebKitWebView* view, WebviewState& state);
void connect_web_process_handlers(WebKitWebView* view, WebviewState& state);

// Undecorated resizable windows are resized from a 5 x scale border of their web view.
void connect_edge_resize(GtkWidget* widget);

// Downloads of a new context, and WebDriver's requests when automation is allowed on it.
void connect_context_signals(DesktopRuntime& runtime, WebKitWebContext* context, bool automation);

// Bounds in logical pixels inside the window's client area.
void place_webview(WindowWrapper& window, WebviewWrapper& webview, const Rect& bounds);
[[nodiscard]] std::optional<Rect> webview_bounds(const WebviewWrapper& webview);
void set_auto_resize(WindowWrapper& window, WebviewWrapper& webview, bool on);

}  // namespace kestu::runtime
