#pragma once
// Per-window state that GTK keeps no getter for, attached to the GtkWindow itself so that it
// lives and dies with the native window without widening the window store's record.
#include <gtk/gtk.h>

#include <optional>

#include "kestu/desktop/types.hpp"
#include "kestu/util/glib.hpp"

namespace kestu::runtime {

// Size limits of the client area in logical pixels; absent means no limit on that side.
struct SizeLimits {
  std::optional<double> min_width, min_height, max_width, max_height;
};

struct WindowExtras {
  SizeLimits limits;
  CursorIcon cursor_icon = CursorIcon::Default;
  bool cursor_visible = true;
  // Whether the cursor is re-applied when the window gets its native surface.
  bool cursor_hooked = false;
  util::GObjectPtr<GtkCssProvider> background;
};

// The extras of a window, created empty on first use. Main thread only.
[[nodiscard]] WindowExtras& window_extras(GtkWindow* window);

}  // namespace kestu::runtime
