#include "kestu/plugins/window/codec.hpp"

#include <array>
#include <string_view>

#include "kestu/config/color.hpp"
#include "kestu/config/decode.hpp"
#include "kestu/config/geometry.hpp"
#include "kestu/util/ascii.hpp"

namespace kestu::runtime {

namespace {

using nlohmann::json;
using nlohmann::ordered_json;

template <class T>
std::unexpected<std::string> failed(ipc::Decoded<T>& decoded) {
  return std::unexpected(std::move(decoded.error()));
}

constexpr std::array<std::string_view, 2> kAttention{"Critical", "Informational"};
constexpr std::array<std::string_view, 8> kDirections{"East",      "North",     "NorthEast", "NorthWest",
                                                      "South",     "SouthEast", "SouthWest", "West"};
constexpr std::array<std::string_view, 5> kProgressStatus{"none", "normal", "indeterminate", "paused", "error"};

// Indexed by CursorIcon.
constexpr std::array<std::string_view, 35> kCursorNames{
    "default",    "crosshair",   "hand",         "arrow",     "move",      "text",       "wait",
    "help",       "progress",    "notallowed",   "contextmenu", "cell",    "verticaltext", "alias",
    "copy",       "nodrop",      "grab",         "grabbing",  "allscroll", "zoomin",     "zoomout",
    "eresize",    "nresize",     "neresize",     "nwresize",  "sresize",   "seresize",   "swresize",
    "wresize",    "ewresize",    "nsresize",     "neswresize", "nwseresize", "colresize", "rowresize"};
static_assert(static_cast<std::size_t>(CursorIcon::RowResize) + 1 == kCursorNames.size());

PixelUnit pixel_unit_of(const kestu::PixelUnit& unit) {
  if (const auto* physical = std::get_if<kestu::PhysicalUnit>(&unit)) return {static_cast<double>(physical->value), true};
  return {std::get<kestu::LogicalUnit>(unit).value, false};
}

}  // namespace

ipc::Decoded<Size> decode_size(const json& value) {
  auto size = ::kestu::decode_size(value);
  if (!size) return failed(size);
  if (const auto* physical = std::get_if<kestu::PhysicalSize>(&*size))
    return Size{PhysicalSize<std::uint32_t>{physical->width, physical->height}};
  const auto& logical = std::get<kestu::LogicalSize>(*size);
  return Size{LogicalSize{logical.width, logical.height}};
}

ipc::Decoded<Position> decode_position(const json& value) {
  auto position = ::kestu::decode_position(value);
  if (!position) return failed(position);
  if (const auto* physical = std::get_if<kestu::PhysicalPosition>(&*position))
    return Position{PhysicalPosition<std::int32_t>{physical->x, physical->y}};
  const auto& logical = std::get<kestu::LogicalPosition>(*position);
  return Position{LogicalPosition{logical.x, logical.y}};
}

ipc::Decoded<PixelUnit> decode_pixel_unit(const json& value) {
  auto unit = ::kestu::decode_pixel_unit(value);
  if (!unit) return failed(unit);
  return pixel_unit_of(*unit);
}

ipc::Decoded<UserAttentionType> decode_user_attention(const json& value) {
  if (!value.is_object()) return std::unexpected(decode::invalid_type(value, "internally tagged enum UserAttentionType"));
  auto tag = decode::required_key(value, "type");
  if (!tag) return failed(tag);
  auto variant = decode::unit_variant(**tag, kAttention);
  if (!variant) return failed(variant);
  return *variant == 0 ? UserAttentionType::Critical : UserAttentionType::Informational;
}

ipc::Decoded<ResizeDirection> decode_resize_direction(const json& value) {
  auto variant = decode::unit_variant(value, kDirections);
  if (!variant) return failed(variant);
  return static_cast<ResizeDirection>(*variant);
}

ipc::Decoded<CursorIcon> decode_cursor_icon(const json& value) {
  auto text = decode::string(value);
  if (!text) return failed(text);
  const std::string folded = util::ascii_lower(*text);
  for (std::size_t i = 0; i < kCursorNames.size(); ++i)
    if (kCursorNames[i] == folded) return static_cast<CursorIcon>(i);
  return CursorIcon::Default;
}

ipc::Decoded<ProgressBarState> decode_progress_bar(const json& value) {
  if (!value.is_object()) return std::unexpected(decode::invalid_type(value, "struct ProgressBarState"));
  ProgressBarState state;
  if (const json* status = decode::optional_key(value, "status")) {
    auto variant = decode::unit_variant(*status, kProgressStatus);
    if (!variant) return failed(variant);
    state.status = static_cast<ProgressBarStatus>(*variant);
  }
  if (const json* progress = decode::optional_key(value, "progress")) {
    auto percent = ipc::decode<std::uint64_t>(*progress);
    if (!percent) return failed(percent);
    state.progress = *percent;
  }
  return state;
}

ipc::Decoded<WindowSizeConstraints> decode_size_constraints(const json& value) {
  if (!value.is_object()) return std::unexpected(decode::invalid_type(value, "struct WindowSizeConstraints"));
  WindowSizeConstraints constraints;
  const std::pair<std::string_view, std::optional<PixelUnit>*> fields[] = {
      {"minWidth", &constraints.min_width},
      {"minHeight", &constraints.min_height},
      {"maxWidth", &constraints.max_width},
      {"maxHeight", &constraints.max_height},
  };
  for (const auto& [key, slot] : fields) {
    const json* field = decode::optional_key(value, key);
    if (!field) continue;
    auto unit = decode_pixel_unit(*field);
    if (!unit) return failed(unit);
    *slot = *unit;
  }
  return constraints;
}

ipc::Decoded<Color> decode_color(const json& value) {
  auto color = ::kestu::decode_color(value);
  if (!color) return failed(color);
  return Color{color->r, color->g, color->b, color->a};
}

ipc::Decoded<Size> decode_json(const json& value, ipc::DecodeTag<Size>) { return decode_size(value); }
ipc::Decoded<Position> decode_json(const json& value, ipc::DecodeTag<Position>) { return decode_position(value); }
ipc::Decoded<PixelUnit> decode_json(const json& value, ipc::DecodeTag<PixelUnit>) { return decode_pixel_unit(value); }
ipc::Decoded<UserAttentionType> decode_json(const json& value, ipc::DecodeTag<UserAttentionType>) {
  return decode_user_attention(value);
}
ipc::Decoded<ResizeDirection> decode_json(const json& value, ipc::DecodeTag<ResizeDirection>) {
  return decode_resize_direction(value);
}
ipc::Decoded<CursorIcon> decode_json(const json& value, ipc::DecodeTag<CursorIcon>) {
  return decode_cursor_icon(value);
}
ipc::Decoded<ProgressBarState> decode_json(const json& value, ipc::DecodeTag<ProgressBarState>) {
  return decode_progress_bar(value);
}
ipc::Decoded<WindowSizeConstraints> decode_json(const json& value, ipc::DecodeTag<WindowSizeConstraints>) {
  return decode_size_constraints(value);
}
ipc::Decoded<Color> decode_json(const json& value, ipc::DecodeTag<Color>) { return decode_color(value); }

ordered_json encode(const PhysicalSize<std::uint32_t>& size) {
  return ordered_json{{"width", size.width}, {"height", size.height}};
}
ordered_json encode(const PhysicalPosition<std::int32_t>& position) {
  return ordered_json{{"x", position.x}, {"y", position.y}};
}
ordered_json encode(const PhysicalPosition<double>& position) {
  return ordered_json{{"x", position.x}, {"y", position.y}};
}

ordered_json encode(const Monitor& monitor) {
  ordered_json out = ordered_json::object();
  out["name"] = monitor.name ? ordered_json(*monitor.name) : ordered_json(nullptr);
  out["size"] = encode(monitor.size);
  out["position"] = encode(monitor.position);
  out["workArea"] = ordered_json{{"position", encode(monitor.work_area.position)}, {"size", encode(monitor.work_area.size)}};
  out["scaleFactor"] = monitor.scale_factor;
  return out;
}

ordered_json encode(const std::optional<Monitor>& monitor) { return monitor ? encode(*monitor) : ordered_json(nullptr); }

ordered_json encode(const std::vector<Monitor>& monitors) {
  ordered_json out = ordered_json::array();
  for (const auto& monitor : monitors) out.push_back(encode(monitor));
  return out;
}

}  // namespace kestu::runtime

namespace kestu {

ipc::Decoded<TitleBarStyle> decode_json(const nlohmann::json& value, ipc::DecodeTag<TitleBarStyle>) {
  return decode_title_bar_style(value);
}
ipc::Decoded<WindowEffectsConfig> decode_json(const nlohmann::json& value, ipc::DecodeTag<WindowEffectsConfig>) {
  return decode_window_effects(value);
}
ipc::Decoded<WindowConfig> decode_json(const nlohmann::json& value, ipc::DecodeTag<WindowConfig>) {
  return parse_window_config(value);
}
ipc::Decoded<WindowConfig> decode_text(std::string_view text, ipc::DecodeTag<WindowConfig>) {
  return parse_window_config_text(text);
}

}  // namespace kestu
