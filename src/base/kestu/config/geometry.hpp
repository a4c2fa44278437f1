#pragma once
// Sizes, positions and pixel units as pages send them: externally tagged
// {"Logical": {...}} or {"Physical": {...}}, the inner record also given as a
// two-element array.
#include <cstdint>
#include <variant>

#include <nlohmann/json.hpp>

#include "kestu/config/decode.hpp"

namespace kestu {

struct LogicalSize {
  double width = 0;
  double height = 0;
  bool operator==(const LogicalSize&) const = default;
};

struct PhysicalSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool operator==(const PhysicalSize&) const = default;
};

struct LogicalPosition {
  double x = 0;
  double y = 0;
  bool operator==(const LogicalPosition&) const = default;
};

struct PhysicalPosition {
  std::int32_t x = 0;
  std::int32_t y = 0;
  bool operator==(const PhysicalPosition&) const = default;
};

using Size = std::variant<PhysicalSize, LogicalSize>;
using Position = std::variant<PhysicalPosition, LogicalPosition>;

struct PhysicalUnit {
  std::int32_t value = 0;
  bool operator==(const PhysicalUnit&) const = default;
};
struct LogicalUnit {
  double value = 0;
  bool operator==(const LogicalUnit&) const = default;
};
using PixelUnit = std::variant<PhysicalUnit, LogicalUnit>;

// Records by key or as a two-element sequence; Size, Position and PixelUnit tagged "Logical" or "Physical".
decode::Decoded<LogicalSize> decode_logical_size(const nlohmann::json& value);
decode::Decoded<PhysicalSize> decode_physical_size(const nlohmann::json& value);
decode::Decoded<LogicalPosition> decode_logical_position(const nlohmann::json& value);
decode::Decoded<PhysicalPosition> decode_physical_position(const nlohmann::json& value);
decode::Decoded<Size> decode_size(const nlohmann::json& value);
decode::Decoded<Position> decode_position(const nlohmann::json& value);
decode::Decoded<PixelUnit> decode_pixel_unit(const nlohmann::json& value);

// Plain records encode as {"width", "height"} / {"x", "y"}; the tagged forms as
// {"Logical": ...} or {"Physical": ...}.
nlohmann::json encode(const LogicalSize& size);
nlohmann::json encode(const PhysicalSize& size);
nlohmann::json encode(const LogicalPosition& position);
nlohmann::json encode(const PhysicalPosition& position);
nlohmann::json encode(const Size& size);
nlohmann::json encode(const Position& position);
nlohmann::json encode(const PixelUnit& unit);

}  // namespace kestu
