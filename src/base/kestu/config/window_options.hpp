#pragma once
// The options a window configuration chooses among, as enumerations and small records:
// theme, title-bar style, overflow prevention, window effects, background throttling and
// scroll-bar style.
#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "kestu/config/color.hpp"
#include "kestu/config/decode.hpp"

namespace kestu {

enum class Theme : std::uint8_t { Light, Dark };

// Any text selects a style; unknown texts mean the ordinary visible title bar.
enum class TitleBarStyle : std::uint8_t { Visible, Transparent, Overlay };

// Keep the window inside the monitor's work area, less the margin (physical pixels).
struct PreventOverflowMargin {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool operator==(const PreventOverflowMargin&) const = default;
};
using PreventOverflow = std::variant<bool, PreventOverflowMargin>;

enum class WindowEffect : std::uint8_t {
  AppearanceBased, Light, Dark, MediumLight, UltraDark, Titlebar, Selection, Menu, Popover,
  Sidebar, HeaderView, Sheet, WindowBackground, HudWindow, FullScreenUi, Tooltip,
  ContentBackground, UnderWindowBackground, UnderPageBackground, Mica, MicaDark, MicaLight,
  Tabbed, TabbedDark, TabbedLight, Blur, Acrylic,
};

enum class WindowEffectState : std::uint8_t { FollowsWindowActiveState, Active, Inactive };

struct WindowEffectsConfig {
  std::vector<WindowEffect> effects;
  std::optional<WindowEffectState> state;
  std::optional<double> radius;
  std::optional<Color> color;
  bool operator==(const WindowEffectsConfig&) const = default;
};

enum class BackgroundThrottlingPolicy : std::uint8_t { Disabled, Throttle, Suspend };

enum class ScrollBarStyle : std::uint8_t { Default, FluentOverlay };

// The names as they appear in JSON.
std::string_view name(Theme theme);
std::string_view name(TitleBarStyle style);
std::string_view name(WindowEffect effect);
std::string_view name(WindowEffectState state);
std::string_view name(BackgroundThrottlingPolicy policy);
std::string_view name(ScrollBarStyle style);

// Any string: "dark" in any letter case is dark, every other string light.
decode::Decoded<Theme> decode_theme(const nlohmann::json& value);
// Any string: "transparent" and "overlay" in any letter case, every other string visible.
decode::Decoded<TitleBarStyle> decode_title_bar_style(const nlohmann::json& value);
// A boolean, or a margin {"width", "height"} or [width, height]; anything else fails as an untagged mismatch.
decode::Decoded<PreventOverflow> decode_prevent_overflow(const nlohmann::json& value);
// Effects, effect states, throttling and scroll-bar styles accept exactly the names name() gives;
// the effects record reads `effects`, `state`, `radius` and `color`.
decode::Decoded<WindowEffect> decode_window_effect(const nlohmann::json& value);
decode::Decoded<WindowEffectState> decode_window_effect_state(const nlohmann::json& value);
decode::Decoded<WindowEffectsConfig> decode_window_effects(const nlohmann::json& value);
decode::Decoded<BackgroundThrottlingPolicy> decode_background_throttling(const nlohmann::json& value);
decode::Decoded<ScrollBarStyle> decode_scroll_bar_style(const nlohmann::json& value);

// Each value encodes as the form its decoder reads back.
nlohmann::json encode(Theme theme);
nlohmann::json encode(TitleBarStyle style);
nlohmann::json encode(const PreventOverflow& prevent);
nlohmann::json encode(WindowEffect effect);
nlohmann::json encode(WindowEffectState state);
nlohmann::json encode(const WindowEffectsConfig& effects);
nlohmann::json encode(BackgroundThrottlingPolicy policy);
nlohmann::json encode(ScrollBarStyle style);

}  // namespace kestu
