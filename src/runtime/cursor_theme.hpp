#pragma once
// Theme preference shared by the application-wide and the per-window theme requests.
#include <optional>

#include "runtime/window_store.hpp"

namespace kestu::runtime {

// GTK 3 has no per-window dark variant: the preference lives in the screen's GtkSettings
// and applies to every window on it. A window's explicit theme is therefore applied to
// the whole application and remembered on the window, which is what its Theme getter
// answers; clearing it falls back to the application's theme, else the desktop's.
void set_window_theme(WindowWrapper& window, std::optional<Theme> theme);

}  // namespace kestu::runtime
