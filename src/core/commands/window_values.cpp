/*
 * Decodes JSON sizes, positions and colours into the runtime's types and encodes sizes and
 * positions for answers. Each decoder calls the configuration's decoder of the same name, passes
 * on its error or copies the fields across.
 */
#include "core/commands/window_values.hpp"

#include "core/config/color.hpp"
#include "core/config/geometry.hpp"

namespace kestu::runtime {

namespace {

using nlohmann::json;
using nlohmann::ordered_json;

// Moves the error out, so the caller's decoded value must not be read for its error afterwards.
template <class T>
std::unexpected<std::string> failed(ipc::Decoded<T>& decoded) {
  return std::unexpected(std::move(decoded.error()));
}

}  // namespace

ipc::Decoded<Size> decode_size(const json& value) {
  // The leading :: matters: unqualified, the name would find this function itself and recurse.
  auto size = ::kestu::decode_size(value);
  if (!size) return failed(size);
  // {"Physical": [800, 600]} takes this branch and stays 800 by 600 in physical units; no scaling
  // happens here.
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
  // Reached only when the value is not physical; std::get would throw if it were not logical
  // either.
  const auto& logical = std::get<kestu::LogicalPosition>(*position);
  return Position{LogicalPosition{logical.x, logical.y}};
}

ipc::Decoded<Color> decode_color(const json& value) {
  auto color = ::kestu::decode_color(value);
  if (!color) return failed(color);
  return Color{color->r, color->g, color->b, color->a};
}

ipc::Decoded<Size> decode_json(const json& value, ipc::DecodeTag<Size>) { return decode_size(value); }
ipc::Decoded<Position> decode_json(const json& value, ipc::DecodeTag<Position>) { return decode_position(value); }
ipc::Decoded<Color> decode_json(const json& value, ipc::DecodeTag<Color>) { return decode_color(value); }

ordered_json encode(const PhysicalSize<std::uint32_t>& size) {
  return ordered_json{{"width", size.width}, {"height", size.height}};
}
ordered_json encode(const PhysicalPosition<std::int32_t>& position) {
  return ordered_json{{"x", position.x}, {"y", position.y}};
}

}  // namespace kestu::runtime
