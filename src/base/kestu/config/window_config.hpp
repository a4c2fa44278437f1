#pragma once
// One window (with its web view) to create: at start-up from the application's
// configuration, or from a page through the window-creation commands.
#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "kestu/config/color.hpp"
#include "kestu/config/geometry.hpp"
#include "kestu/config/webview_url.hpp"
#include "kestu/config/window_options.hpp"

namespace kestu {

// Fields in declaration order; the JSON key of each is its camel-case name.
struct WindowConfig {
  std::string label = "main";
  bool create = true;
  WebviewUrl url = WebviewUrl::app("index.html");
  std::optional<std::string> user_agent;
  bool drag_drop_enabled = true;
  bool center = false;
  std::optional<double> x;
  std::optional<double> y;
  double width = 800;
  double height = 600;
  std::optional<double> min_width;
  std::optional<double> min_height;
  std::optional<double> max_width;
  std::optional<double> max_height;
  std::optional<PreventOverflow> prevent_overflow;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  std::string title = "Kestu App";
  bool fullscreen = false;
  bool focus = true;
  bool focusable = true;
  bool transparent = false;
  bool maximized = false;
  bool visible = true;
  bool decorations = true;
  bool always_on_bottom = false;
  bool always_on_top = false;
  bool visible_on_all_workspaces = false;
  bool content_protected = false;
  bool skip_taskbar = false;
  std::optional<std::string> window_classname;
  // Absent: follow the desktop's colour scheme.
  std::optional<Theme> theme;
  TitleBarStyle title_bar_style = TitleBarStyle::Visible;
  std::optional<Position> traffic_light_position;
  bool hidden_title = false;
  bool accept_first_mouse = false;
  std::optional<std::string> tabbing_identifier;
  std::optional<std::string> additional_browser_args;
  bool shadow = true;
  std::optional<WindowEffectsConfig> window_effects;
  bool incognito = false;
  // Label of the parent window.
  std::optional<std::string> parent;
  std::optional<std::string> proxy_url;
  bool zoom_hotkeys_enabled = false;
  bool browser_extensions_enabled = false;
  bool use_https_scheme = false;
  std::optional<bool> devtools;
  std::optional<Color> background_color;
  std::optional<BackgroundThrottlingPolicy> background_throttling;
  bool javascript_disabled = false;
  bool allow_link_preview = true;
  bool disable_input_accessory_view = false;
  std::optional<std::string> data_directory;
  std::optional<std::array<std::uint8_t, 16>> data_store_identifier;
  ScrollBarStyle scroll_bar_style = ScrollBarStyle::Default;
  std::optional<std::string> activity_name;
  std::optional<std::string> created_by_activity_name;
  std::optional<std::string> requested_by_scene_identifier;
  bool general_autofill_enabled = true;

  bool operator==(const WindowConfig&) const = default;
};

// Every key a window configuration accepts: each field's name followed by its aliases,
// in declaration order (97 keys).
std::span<const std::string_view> window_config_keys();

// Parses a JSON object; the error is the text handed back to pages. A field given by
// name and by alias is a duplicate, but an object cannot carry the same key twice, so
// use the text form where that must be caught as well.
std::expected<WindowConfig, std::string> parse_window_config(const nlohmann::json& value);

// Parses JSON text, also rejecting a key repeated inside the configuration.
std::expected<WindowConfig, std::string> parse_window_config_text(std::string_view text);

// Every field under its camel-case name; absent optional fields are null.
nlohmann::json window_config_to_json(const WindowConfig& config);

}  // namespace kestu
