#pragma once
// Descriptions of windows and web views that the runtime is asked to create.
#include <memory>
#include <optional>
#include <string>

#include "kestu/desktop/types.hpp"
#include "kestu/util/unique_function.hpp"

namespace kestu::runtime {

struct PreventOverflow {
  // Margin kept free inside the monitor's work area; zero when overflow is simply prevented.
  Size margin{PhysicalSize<std::uint32_t>{0, 0}};
};

struct WindowAttributes {
  std::string title = "Kestu App";
  std::optional<LogicalSize> inner_size;
  std::optional<double> min_width, min_height, max_width, max_height;
  std::optional<LogicalPosition> position;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  bool fullscreen = false;
  bool focused = true;
  bool focusable = true;
  bool transparent = false;
  bool maximized = false;
  bool visible = true;
  bool decorations = true;
  bool always_on_top = false;
  bool always_on_bottom = false;
  bool visible_on_all_workspaces = false;
  bool content_protected = false;
  bool skip_taskbar = false;
  bool center = false;
  std::optional<Theme> theme;
  std::optional<Color> background_color;
  std::optional<PreventOverflow> prevent_overflow;
  std::optional<Icon> icon;
  // The window this one stays above (its transient parent). An id, not a native reference:
  // the main thread finds the parent when it builds the window, so that no reference is
  // taken on another thread that a creation failing on the way would have to give back.
  std::optional<WindowId> parent;
};

struct PendingWebview;  // web views: defined with the web-view layer

struct PendingWindow {
  std::string label;
  WindowAttributes attributes;
  std::shared_ptr<PendingWebview> webview;
  std::optional<WebviewId> webview_id;
  // Runs on the main thread once the native window exists (attaches the window menu).
  util::UniqueFunction<void(void* native_window)> on_created;
};

// Whether a window or web view label is acceptable: letters and digits of any script, and - / : _.
[[nodiscard]] bool is_label_valid(std::string_view label);

}  // namespace kestu::runtime
