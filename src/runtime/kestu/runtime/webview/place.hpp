#pragma once
// Where a web view sits in its window: bounds in logical pixels inside the client area.
#include <webkit2/webkit2.h>

#include <optional>

#include "kestu/runtime/webview/entry.hpp"
#include "kestu/runtime/window_store.hpp"

namespace kestu::runtime {

void place_webview(WindowWrapper& window, WebviewWrapper& webview, const Rect& bounds);
// Its placement when placed, else where GTK laid it out; none before it has a widget.
[[nodiscard]] std::optional<Rect> webview_bounds(const WebviewWrapper& webview);
// On: the web view keeps its share of the window as the window is resized; off: its size.
void set_auto_resize(WindowWrapper& window, WebviewWrapper& webview, bool on);
// Re-lays out the web views of a window that follow its size.
void autoresize_webviews(WindowWrapper& window);

}  // namespace kestu::runtime
