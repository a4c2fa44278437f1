/*
 * Reduces theme requests to one GTK flag, the dark preference in the default screen's GtkSettings,
 * and reads a window's theme back. Both setters end in apply_preference, which saves the desktop's
 * own flag before its first write so that clearing a theme can restore it. The application's
 * choice stays in a static state, because a window that drops its theme falls back to it.
 */
#include "kestu/runtime/window/app_theme.hpp"

#include <string_view>

namespace kestu::runtime {

namespace {

constexpr const char* kPreferDark = "gtk-application-prefer-dark-theme";

// Main thread only, like every GtkSettings access.
struct ThemeState {
  bool desktop_captured = false;
  bool desktop_prefers_dark = false;
  std::optional<Theme> application;
};

ThemeState& theme_state() {
  static ThemeState state;
  return state;
}

bool read_prefer_dark(GtkSettings* settings) {
  // g_object_get writes an int-sized gboolean through this pointer, so a C++ bool would be too
  // small.
  gboolean dark = FALSE;
  g_object_get(settings, kPreferDark, &dark, nullptr);
  return dark != FALSE;
}

// Applies an explicit theme, or without one whatever the desktop had chosen before the
// application first overrode it.
void apply_preference(std::optional<Theme> theme) {
  GtkSettings* settings = gtk_settings_get_default();
  if (!settings) return;
  auto& state = theme_state();
  // Read once only: after the first write the flag may hold our own override.
  if (!state.desktop_captured) {
    state.desktop_prefers_dark = read_prefer_dark(settings);
    state.desktop_captured = true;
  }
  const bool dark = theme ? *theme == Theme::Dark : state.desktop_prefers_dark;
  if (read_prefer_dark(settings) != dark) g_object_set(settings, kPreferDark, dark ? TRUE : FALSE, nullptr);
}

// Matches the end of the name, case-sensitively: "Adwaita-dark" is dark, while "Adwaita" and a
// bare "dark" are not.
bool is_dark_theme_name(const char* name) {
  if (!name) return false;
  constexpr std::string_view suffix = "-dark";
  const std::string_view n(name);
  return n.size() >= suffix.size() && n.substr(n.size() - suffix.size()) == suffix;
}

}  // namespace

void set_application_theme(std::optional<Theme> theme) {
  theme_state().application = theme;
  apply_preference(theme);
}

void set_window_theme(WindowWrapper& window, std::optional<Theme> theme) {
  window.theme = theme;
  apply_preference(theme ? theme : theme_state().application);
}

Theme window_theme(const WindowWrapper& window) {
  if (window.theme) return *window.theme;
  GtkSettings* settings =
      window.inner ? gtk_settings_get_for_screen(gtk_window_get_screen(window.inner.get())) : gtk_settings_get_default();
  if (!settings) return Theme::Light;
  // Tested before the name, since the preference can turn a theme dark without changing its name.
  if (read_prefer_dark(settings)) return Theme::Dark;
  util::GCharPtr name;
  g_object_get(settings, "gtk-theme-name", name.out(), nullptr);
  return is_dark_theme_name(name.get()) ? Theme::Dark : Theme::Light;
}

}  // namespace kestu::runtime
