#pragma once
// A window's icon and background. On the main thread.
#include <gtk/gtk.h>

#include <optional>

#include "kestu/desktop/error.hpp"
#include "kestu/desktop/types.hpp"

namespace kestu::runtime {

void set_window_icon(GtkWindow* window, const Icon& icon);
// The window's own background, not its web view's; absent removes the colour set before.
void set_background_color(GtkWindow* window, const std::optional<Color>& color);

}  // namespace kestu::runtime
