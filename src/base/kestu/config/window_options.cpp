#include "kestu/config/window_options.hpp"

#include <array>
#include <string>

#include <glib.h>

#include "kestu/util/ascii.hpp"
#include "kestu/util/glib.hpp"

namespace kestu {
namespace {

using nlohmann::json;
using namespace decode;

// Each list is in the order of its enumeration, so an index is the enumerator.
constexpr std::array<std::string_view, 2> kThemes{"light", "dark"};
constexpr std::array<std::string_view, 3> kTitleBarStyles{"Visible", "Transparent", "Overlay"};
constexpr std::array<std::string_view, 27> kEffects{
    "appearanceBased", "light", "dark", "mediumLight", "ultraDark", "titlebar", "selection",
    "menu", "popover", "sidebar", "headerView", "sheet", "windowBackground", "hudWindow",
    "fullScreenUI", "tooltip", "contentBackground", "underWindowBackground", "underPageBackground",
    "mica", "micaDark", "micaLight", "tabbed", "tabbedDark", "tabbedLight", "blur", "acrylic"};
constexpr std::array<std::string_view, 3> kEffectStates{"followsWindowActiveState", "active", "inactive"};
constexpr std::array<std::string_view, 3> kThrottling{"disabled", "throttle", "suspend"};
constexpr std::array<std::string_view, 2> kScrollBarStyles{"default", "fluentOverlay"};

template <class Enum, std::size_t N>
Decoded<Enum> unit_enum(const json& value, const std::array<std::string_view, N>& names) {
  auto index = unit_variant(value, names);
  if (!index) return fail(std::move(index.error()));
  return static_cast<Enum>(*index);
}

// Lower-cases ASCII and non-ASCII letters alike, as the comparison texts are compared.
std::string lower(const std::string& text) {
  // Values built in code need not be valid UTF-8, which GLib's case folding requires.
  if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) {
    return util::ascii_lower(text);
  }
  const util::GCharPtr folded(g_utf8_strdown(text.c_str(), static_cast<gssize>(text.size())));
  return folded ? std::string(folded.get()) : text;
}

}  // namespace

std::string_view name(Theme theme) { return kThemes[static_cast<std::size_t>(theme)]; }
std::string_view name(TitleBarStyle style) { return kTitleBarStyles[static_cast<std::size_t>(style)]; }
std::string_view name(WindowEffect effect) { return kEffects[static_cast<std::size_t>(effect)]; }
std::string_view name(WindowEffectState state) { return kEffectStates[static_cast<std::size_t>(state)]; }
std::string_view name(BackgroundThrottlingPolicy policy) { return kThrottling[static_cast<std::size_t>(policy)]; }
std::string_view name(ScrollBarStyle style) { return kScrollBarStyles[static_cast<std::size_t>(style)]; }

Decoded<Theme> decode_theme(const json& value) {
  auto text = decode::string(value);
  if (!text) return fail(std::move(text.error()));
  return lower(*text) == "dark" ? Theme::Dark : Theme::Light;
}

Decoded<TitleBarStyle> decode_title_bar_style(const json& value) {
  auto text = decode::string(value);
  if (!text) return fail(std::move(text.error()));
  auto folded = lower(*text);
  if (folded == "transparent") return TitleBarStyle::Transparent;
  if (folded == "overlay") return TitleBarStyle::Overlay;
  return TitleBarStyle::Visible;
}

Decoded<PreventOverflow> decode_prevent_overflow(const json& value) {
  if (value.is_boolean()) return PreventOverflow{value.get<bool>()};
  // The margin record, by key or by position; whatever fits neither shape is rejected whole.
  const json* width = nullptr;
  const json* height = nullptr;
  if (value.is_object() && value.contains("width") && value.contains("height")) {
    width = &value["width"];
    height = &value["height"];
  } else if (value.is_array() && value.size() == 2) {
    width = &value[0];
    height = &value[1];
  }
  if (width != nullptr) {
    auto w = u32(*width);
    auto h = u32(*height);
    if (w && h) return PreventOverflow{PreventOverflowMargin{*w, *h}};
  }
  return fail(untagged_mismatch("PreventOverflow"));
}

Decoded<WindowEffect> decode_window_effect(const json& value) { return unit_enum<WindowEffect>(value, kEffects); }

Decoded<WindowEffectState> decode_window_effect_state(const json& value) {
  return unit_enum<WindowEffectState>(value, kEffectStates);
}

Decoded<WindowEffectsConfig> decode_window_effects(const json& value) {
  if (!value.is_object()) return fail(invalid_type(value, "struct WindowEffectsConfig"));
  WindowEffectsConfig out;
  auto effects = required_key(value, "effects");
  if (!effects) return fail(std::move(effects.error()));
  if (!(*effects)->is_array()) return fail(invalid_type(**effects, "a sequence"));
  for (const auto& item : **effects) {
    auto effect = decode_window_effect(item);
    if (!effect) return fail(std::move(effect.error()));
    out.effects.push_back(*effect);
  }
  if (const json* state = optional_key(value, "state")) {
    auto decoded = decode_window_effect_state(*state);
    if (!decoded) return fail(std::move(decoded.error()));
    out.state = *decoded;
  }
  if (const json* radius = optional_key(value, "radius")) {
    auto decoded = f64(*radius);
    if (!decoded) return fail(std::move(decoded.error()));
    out.radius = *decoded;
  }
  if (const json* color = optional_key(value, "color")) {
    auto decoded = decode_color(*color);
    if (!decoded) return fail(std::move(decoded.error()));
    out.color = *decoded;
  }
  return out;
}

Decoded<BackgroundThrottlingPolicy> decode_background_throttling(const json& value) {
  return unit_enum<BackgroundThrottlingPolicy>(value, kThrottling);
}

Decoded<ScrollBarStyle> decode_scroll_bar_style(const json& value) {
  return unit_enum<ScrollBarStyle>(value, kScrollBarStyles);
}

json encode(Theme theme) { return name(theme); }
json encode(TitleBarStyle style) { return name(style); }
json encode(WindowEffect effect) { return name(effect); }
json encode(WindowEffectState state) { return name(state); }
json encode(BackgroundThrottlingPolicy policy) { return name(policy); }
json encode(ScrollBarStyle style) { return name(style); }

json encode(const PreventOverflow& prevent) {
  if (const bool* enabled = std::get_if<bool>(&prevent)) return *enabled;
  const auto& margin = std::get<PreventOverflowMargin>(prevent);
  return {{"width", margin.width}, {"height", margin.height}};
}

json encode(const WindowEffectsConfig& effects) {
  json list = json::array();
  for (auto effect : effects.effects) list.push_back(name(effect));
  return {{"effects", std::move(list)},
          {"state", effects.state ? json(name(*effects.state)) : json()},
          {"radius", effects.radius ? json(*effects.radius) : json()},
          {"color", effects.color ? encode(*effects.color) : json()}};
}

}  // namespace kestu
