#include "kestu/config/window_config.hpp"

#include <type_traits>
#include <vector>

#include "kestu/config/window_config_entries.hpp"

namespace kestu {
namespace {

using nlohmann::json;
using decode::Decoded;
using decode::fail;
using decode::optional;

Decoded<std::array<std::uint8_t, 16>> store_identifier(const json& value) {
  constexpr std::string_view kExpected = "an array of length 16";
  if (!value.is_array()) return fail(decode::invalid_type(value, kExpected));
  if (value.size() < 16) return fail(decode::invalid_length(value.size(), kExpected));
  if (value.size() > 16) return fail(decode::invalid_length(value.size(), "fewer elements in array"));
  std::array<std::uint8_t, 16> out{};
  for (std::size_t i = 0; i < out.size(); ++i) {
    auto byte = decode::u8(value[i]);
    if (!byte) return fail(std::move(byte.error()));
    out[i] = *byte;
  }
  return out;
}

template <class T>
json value_of(const T& value) {
  if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, double> || std::is_same_v<T, std::string> ||
                std::is_same_v<T, std::array<std::uint8_t, 16>>) {
    return json(value);
  } else {
    return encode(value);
  }
}

template <class T>
json value_of(const std::optional<T>& value) {
  return value ? value_of(*value) : json();
}

using DecodeField = std::optional<std::string> (*)(const json&, WindowConfig&);
using EncodeField = json (*)(const WindowConfig&);

template <auto Member, auto Decoder>
std::optional<std::string> assign(const json& value, WindowConfig& config) {
  auto decoded = Decoder(value);
  if (!decoded) return std::move(decoded.error());
  config.*Member = std::move(*decoded);
  return std::nullopt;
}

template <auto Member>
json emit(const WindowConfig& config) {
  return value_of(config.*Member);
}

struct Field {
  std::string_view name;
  std::array<std::string_view, 2> aliases;
  DecodeField decode;
  EncodeField encode;
};

template <auto Member, auto Decoder>
constexpr Field field(std::string_view name, std::string_view alias = "", std::string_view second_alias = "") {
  return {name, {alias, second_alias}, &assign<Member, Decoder>, &emit<Member>};
}

using W = WindowConfig;
namespace d = decode;

constexpr auto kOptText = optional<d::string>;
constexpr auto kOptF64 = optional<d::f64>;

// The table of every field, in declaration order, with its aliases.
constexpr Field kFields[] = {
    field<&W::label, d::string>("label"),
    field<&W::create, d::boolean>("create"),
    field<&W::url, decode_webview_url>("url"),
    field<&W::user_agent, kOptText>("userAgent", "user-agent"),
    field<&W::drag_drop_enabled, d::boolean>("dragDropEnabled", "drag-drop-enabled"),
    field<&W::center, d::boolean>("center"),
    field<&W::x, kOptF64>("x"),
    field<&W::y, kOptF64>("y"),
    field<&W::width, d::f64>("width"),
    field<&W::height, d::f64>("height"),
    field<&W::min_width, kOptF64>("minWidth", "min-width"),
    field<&W::min_height, kOptF64>("minHeight", "min-height"),
    field<&W::max_width, kOptF64>("maxWidth", "max-width"),
    field<&W::max_height, kOptF64>("maxHeight", "max-height"),
    field<&W::prevent_overflow, optional<decode_prevent_overflow>>("preventOverflow", "prevent-overflow"),
    field<&W::resizable, d::boolean>("resizable"),
    field<&W::maximizable, d::boolean>("maximizable"),
    field<&W::minimizable, d::boolean>("minimizable"),
    field<&W::closable, d::boolean>("closable"),
    field<&W::title, d::string>("title"),
    field<&W::fullscreen, d::boolean>("fullscreen"),
    field<&W::focus, d::boolean>("focus"),
    field<&W::focusable, d::boolean>("focusable"),
    field<&W::transparent, d::boolean>("transparent"),
    field<&W::maximized, d::boolean>("maximized"),
    field<&W::visible, d::boolean>("visible"),
    field<&W::decorations, d::boolean>("decorations"),
    field<&W::always_on_bottom, d::boolean>("alwaysOnBottom", "always-on-bottom"),
    field<&W::always_on_top, d::boolean>("alwaysOnTop", "always-on-top"),
    field<&W::visible_on_all_workspaces, d::boolean>("visibleOnAllWorkspaces", "visible-on-all-workspaces"),
    field<&W::content_protected, d::boolean>("contentProtected", "content-protected"),
    field<&W::skip_taskbar, d::boolean>("skipTaskbar", "skip-taskbar"),
    field<&W::window_classname, kOptText>("windowClassname"),
    field<&W::theme, optional<decode_theme>>("theme"),
    field<&W::title_bar_style, decode_title_bar_style>("titleBarStyle", "title-bar-style"),
    field<&W::traffic_light_position, optional<decode_position>>("trafficLightPosition", "traffic-light-position"),
    field<&W::hidden_title, d::boolean>("hiddenTitle", "hidden-title"),
    field<&W::accept_first_mouse, d::boolean>("acceptFirstMouse", "accept-first-mouse"),
    field<&W::tabbing_identifier, kOptText>("tabbingIdentifier", "tabbing-identifier"),
    field<&W::additional_browser_args, kOptText>("additionalBrowserArgs", "additional-browser-args"),
    field<&W::shadow, d::boolean>("shadow"),
    field<&W::window_effects, optional<decode_window_effects>>("windowEffects", "window-effects"),
    field<&W::incognito, d::boolean>("incognito"),
    field<&W::parent, kOptText>("parent"),
    field<&W::proxy_url, optional<decode_absolute_url>>("proxyUrl", "proxy-url"),
    field<&W::zoom_hotkeys_enabled, d::boolean>("zoomHotkeysEnabled", "zoom-hotkeys-enabled"),
    field<&W::browser_extensions_enabled, d::boolean>("browserExtensionsEnabled", "browser-extensions-enabled"),
    field<&W::use_https_scheme, d::boolean>("useHttpsScheme", "use-https-scheme"),
    field<&W::devtools, optional<d::boolean>>("devtools"),
    field<&W::background_color, optional<decode_color>>("backgroundColor", "background-color"),
    field<&W::background_throttling, optional<decode_background_throttling>>("backgroundThrottling", "background-throttling"),
    field<&W::javascript_disabled, d::boolean>("javascriptDisabled", "javascript-disabled"),
    field<&W::allow_link_preview, d::boolean>("allowLinkPreview", "allow-link-preview"),
    field<&W::disable_input_accessory_view, d::boolean>("disableInputAccessoryView", "disable-input-accessory-view", "disable_input_accessory_view"),
    field<&W::data_directory, optional<d::path>>("dataDirectory", "data-directory"),
    field<&W::data_store_identifier, optional<store_identifier>>("dataStoreIdentifier", "data-store-identifier"),
    field<&W::scroll_bar_style, decode_scroll_bar_style>("scrollBarStyle", "scroll-bar-style"),
    field<&W::activity_name, kOptText>("activityName", "activity-name"),
    field<&W::created_by_activity_name, kOptText>("createdByActivityName", "created-by-activity-name"),
    field<&W::requested_by_scene_identifier, kOptText>("requestedBySceneIdentifier", "requested-by-scene-identifier"),
    field<&W::general_autofill_enabled, d::boolean>("generalAutofillEnabled", "general-autofill-enabled"),
};

constexpr std::size_t kFieldCount = std::size(kFields);

constexpr std::size_t count_keys() {
  std::size_t n = 0;
  for (const auto& f : kFields) {
    n += 1;
    for (auto alias : f.aliases) n += alias.empty() ? 0 : 1;
  }
  return n;
}

constexpr std::size_t kKeyCount = count_keys();
static_assert(kKeyCount == 97, "a window configuration accepts 97 keys");

constexpr std::array<std::string_view, kKeyCount> kKeys = [] {
  std::array<std::string_view, kKeyCount> keys{};
  std::size_t n = 0;
  for (const auto& f : kFields) {
    keys[n++] = f.name;
    for (auto alias : f.aliases) {
      if (!alias.empty()) keys[n++] = alias;
    }
  }
  return keys;
}();

std::optional<std::size_t> field_of(std::string_view key) {
  // An empty key would match the unused alias slots.
  if (key.empty()) return std::nullopt;
  for (std::size_t i = 0; i < kFieldCount; ++i) {
    const auto& f = kFields[i];
    if (f.name == key || f.aliases[0] == key || f.aliases[1] == key) return i;
  }
  return std::nullopt;
}

}  // namespace

std::span<const std::string_view> window_config_keys() { return kKeys; }

namespace window_config_detail {

std::expected<WindowConfig, std::string> parse_entries(std::span<const Entry> entries) {
  WindowConfig out;
  std::array<bool, kFieldCount> seen{};
  // Members are handled in order, so the first fault in the object is the one reported.
  for (const auto& entry : entries) {
    auto index = field_of(entry.key);
    if (!index) return fail(decode::unknown_field(entry.key, kKeys));
    const Field& f = kFields[*index];
    if (seen[*index]) return fail(decode::duplicate_field(f.name));
    seen[*index] = true;
    if (entry.nested_duplicate) return fail(decode::duplicate_field(*entry.nested_duplicate));
    if (auto error = f.decode(*entry.value, out)) return fail(std::move(*error));
  }
  return out;
}

}  // namespace window_config_detail

std::expected<WindowConfig, std::string> parse_window_config(const json& value) {
  if (!value.is_object()) return fail(decode::invalid_type(value, "struct WindowConfig"));
  std::vector<window_config_detail::Entry> entries;
  entries.reserve(value.size());
  for (auto it = value.begin(); it != value.end(); ++it) entries.push_back({it.key(), &it.value(), std::nullopt});
  return window_config_detail::parse_entries(entries);
}

json window_config_to_json(const WindowConfig& config) {
  json out = json::object();
  for (const auto& f : kFields) out[std::string(f.name)] = f.encode(config);
  return out;
}

}  // namespace kestu
