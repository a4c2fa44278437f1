#include "kestu/config/geometry.hpp"

#include <array>
#include <string_view>

namespace kestu {
namespace {

using nlohmann::json;
using namespace decode;

constexpr std::array<std::string_view, 2> kTags{"Physical", "Logical"};

// A two-field record, from a map by key or from a two-element array by position.
template <class Record, auto Decoder>
Decoded<Record> pair_record(const json& value, std::string_view name, std::string_view first,
                            std::string_view second) {
  const json* a = nullptr;
  const json* b = nullptr;
  if (value.is_array()) {
    if (auto bad = check_record_length(value, name, 2)) return fail(std::move(*bad));
    a = &value[0];
    b = &value[1];
  } else if (value.is_object()) {
    auto found_a = required_key(value, first);
    if (!found_a) return fail(std::move(found_a.error()));
    auto found_b = required_key(value, second);
    if (!found_b) return fail(std::move(found_b.error()));
    a = *found_a;
    b = *found_b;
  } else {
    return fail(invalid_type(value, std::string("struct ") + std::string(name)));
  }
  auto x = Decoder(*a);
  if (!x) return fail(std::move(x.error()));
  auto y = Decoder(*b);
  if (!y) return fail(std::move(y.error()));
  return Record{*x, *y};
}

template <class Result, class Physical, class Logical>
Decoded<Result> tagged(const json& value, Decoded<Physical> (*physical)(const json&),
                       Decoded<Logical> (*logical)(const json&)) {
  auto tag = tagged_variant(value, kTags);
  if (!tag) return fail(std::move(tag.error()));
  if (tag->variant == 0) {
    auto inner = physical(*tag->content);
    if (!inner) return fail(std::move(inner.error()));
    return Result{*inner};
  }
  auto inner = logical(*tag->content);
  if (!inner) return fail(std::move(inner.error()));
  return Result{*inner};
}

Decoded<PhysicalUnit> physical_unit(const json& value) {
  auto n = i32(value);
  if (!n) return fail(std::move(n.error()));
  return PhysicalUnit{*n};
}

Decoded<LogicalUnit> logical_unit(const json& value) {
  auto n = f64(value);
  if (!n) return fail(std::move(n.error()));
  return LogicalUnit{*n};
}

}  // namespace

Decoded<LogicalSize> decode_logical_size(const json& value) {
  return pair_record<LogicalSize, f64>(value, "LogicalSize", "width", "height");
}
Decoded<PhysicalSize> decode_physical_size(const json& value) {
  return pair_record<PhysicalSize, u32>(value, "PhysicalSize", "width", "height");
}
Decoded<LogicalPosition> decode_logical_position(const json& value) {
  return pair_record<LogicalPosition, f64>(value, "LogicalPosition", "x", "y");
}
Decoded<PhysicalPosition> decode_physical_position(const json& value) {
  return pair_record<PhysicalPosition, i32>(value, "PhysicalPosition", "x", "y");
}

Decoded<Size> decode_size(const json& value) {
  return tagged<Size>(value, &decode_physical_size, &decode_logical_size);
}
Decoded<Position> decode_position(const json& value) {
  return tagged<Position>(value, &decode_physical_position, &decode_logical_position);
}
Decoded<PixelUnit> decode_pixel_unit(const json& value) {
  return tagged<PixelUnit>(value, &physical_unit, &logical_unit);
}

json encode(const LogicalSize& size) { return {{"width", size.width}, {"height", size.height}}; }
json encode(const PhysicalSize& size) { return {{"width", size.width}, {"height", size.height}}; }
json encode(const LogicalPosition& position) { return {{"x", position.x}, {"y", position.y}}; }
json encode(const PhysicalPosition& position) { return {{"x", position.x}, {"y", position.y}}; }

json encode(const Size& size) {
  return std::visit(
      [](const auto& inner) {
        constexpr bool physical = std::is_same_v<std::decay_t<decltype(inner)>, PhysicalSize>;
        return json{{physical ? "Physical" : "Logical", encode(inner)}};
      },
      size);
}

json encode(const Position& position) {
  return std::visit(
      [](const auto& inner) {
        constexpr bool physical = std::is_same_v<std::decay_t<decltype(inner)>, PhysicalPosition>;
        return json{{physical ? "Physical" : "Logical", encode(inner)}};
      },
      position);
}

json encode(const PixelUnit& unit) {
  return std::visit(
      [](const auto& inner) {
        constexpr bool physical = std::is_same_v<std::decay_t<decltype(inner)>, PhysicalUnit>;
        return json{{physical ? "Physical" : "Logical", inner.value}};
      },
      unit);
}

}  // namespace kestu
