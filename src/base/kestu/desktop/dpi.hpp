#pragma once
// The runtime's sizes and positions in logical (scale-independent) and physical (device) pixels.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <variant>

namespace kestu::runtime {

template <class T>
struct PhysicalSize {
  T width{};
  T height{};
  friend bool operator==(const PhysicalSize&, const PhysicalSize&) = default;
};
template <class T>
struct PhysicalPosition {
  T x{};
  T y{};
  friend bool operator==(const PhysicalPosition&, const PhysicalPosition&) = default;
};
struct LogicalSize {
  double width{};
  double height{};
  friend bool operator==(const LogicalSize&, const LogicalSize&) = default;
};
struct LogicalPosition {
  double x{};
  double y{};
  friend bool operator==(const LogicalPosition&, const LogicalPosition&) = default;
};

// Rounds and clamps a value into the range of T, the way every pixel conversion here does.
template <class T>
T clamp_round(double v) {
  if (std::isnan(v)) return T{};
  const double r = std::round(v);
  return static_cast<T>(std::clamp(r, static_cast<double>(std::numeric_limits<T>::min()),
                                   static_cast<double>(std::numeric_limits<T>::max())));
}

struct Size {
  std::variant<LogicalSize, PhysicalSize<std::uint32_t>> value;

  // Logical values are multiplied by the scale, rounded and clamped to the type; physical ones pass as they are.
  [[nodiscard]] PhysicalSize<std::uint32_t> to_physical(double scale) const {
    if (auto* l = std::get_if<LogicalSize>(&value))
      return {clamp_round<std::uint32_t>(l->width * scale), clamp_round<std::uint32_t>(l->height * scale)};
    return std::get<PhysicalSize<std::uint32_t>>(value);
  }
  // Physical values are divided by the scale; logical ones pass as they are.
  [[nodiscard]] LogicalSize to_logical(double scale) const {
    if (auto* p = std::get_if<PhysicalSize<std::uint32_t>>(&value)) return {p->width / scale, p->height / scale};
    return std::get<LogicalSize>(value);
  }
  friend bool operator==(const Size&, const Size&) = default;
};

struct Position {
  std::variant<LogicalPosition, PhysicalPosition<std::int32_t>> value;

  // As for sizes: rounded and clamped from logical, unchanged when physical.
  [[nodiscard]] PhysicalPosition<std::int32_t> to_physical(double scale) const {
    if (auto* l = std::get_if<LogicalPosition>(&value))
      return {clamp_round<std::int32_t>(l->x * scale), clamp_round<std::int32_t>(l->y * scale)};
    return std::get<PhysicalPosition<std::int32_t>>(value);
  }
  // As for sizes: divided by the scale when physical.
  [[nodiscard]] LogicalPosition to_logical(double scale) const {
    if (auto* p = std::get_if<PhysicalPosition<std::int32_t>>(&value)) return {p->x / scale, p->y / scale};
    return std::get<LogicalPosition>(value);
  }
  friend bool operator==(const Position&, const Position&) = default;
};

struct Rect {
  Position position;
  Size size;
  friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace kestu::runtime
