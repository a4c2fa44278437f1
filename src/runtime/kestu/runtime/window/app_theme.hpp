#pragma once
// The application's theme preference, and what a window's theme requests and getter make of it.
#include <optional>

#include "kestu/runtime/window_store.hpp"

namespace kestu::runtime {

// Applies an application-wide theme (absent: follow the desktop).
void set_application_theme(std::optional<Theme> theme);

// GTK 3 has no per-window dark variant: the preference lives in the screen's GtkSettings
// and applies to every window on it. A window's explicit theme is therefore applied to
// the whole application and remembered on the window, which is what its Theme getter
// answers; clearing it falls back to the application's theme, else the desktop's.
void set_window_theme(WindowWrapper& window, std::optional<Theme> theme);

// The window's current theme as GTK sees it.
[[nodiscard]] Theme window_theme(const WindowWrapper& window);

}  // namespace kestu::runtime
