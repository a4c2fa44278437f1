#include "kestu/desktop/placement.hpp"

#include <algorithm>

namespace kestu::runtime {

PhysicalSize<std::uint32_t> requested_physical_size(const WindowAttributes& attrs, int scale) {
  if (!attrs.inner_size) return {800, 600};
  double w = attrs.inner_size->width;
  double h = attrs.inner_size->height;
  if (attrs.min_width) w = std::max(w, *attrs.min_width);
  if (attrs.min_height) h = std::max(h, *attrs.min_height);
  if (attrs.max_width) w = std::min(w, *attrs.max_width);
  if (attrs.max_height) h = std::min(h, *attrs.max_height);
  return {clamp_round<std::uint32_t>(w * scale), clamp_round<std::uint32_t>(h * scale)};
}

PhysicalSize<std::uint32_t> limit_to_work_area(PhysicalSize<std::uint32_t> size, const LogicalWorkArea& work_area,
                                               int scale, const PreventOverflow& prevent) {
  const auto margin = prevent.margin.to_physical(scale);
  const std::int64_t max_w = std::int64_t{work_area.width} * scale - margin.width;
  const std::int64_t max_h = std::int64_t{work_area.height} * scale - margin.height;
  auto limit = [](std::uint32_t v, std::int64_t max) {
    return v > max ? static_cast<std::uint32_t>(std::max<std::int64_t>(max, 0)) : v;
  };
  return {limit(size.width, max_w), limit(size.height, max_h)};
}

PhysicalPosition<std::int32_t> calculate_window_center_position(PhysicalSize<std::uint32_t> window,
                                                                const LogicalWorkArea& work_area, int scale) {
  const auto x = clamp_round<std::int32_t>(double(work_area.x) * scale);
  const auto y = clamp_round<std::int32_t>(double(work_area.y) * scale);
  const auto w = clamp_round<std::uint32_t>(double(work_area.width) * scale);
  const auto h = clamp_round<std::uint32_t>(double(work_area.height) * scale);
  const std::int64_t cx = x + (std::int64_t{w} - std::int64_t{window.width}) / 2;
  const std::int64_t cy = y + (std::int64_t{h} - std::int64_t{window.height}) / 2;
  return {static_cast<std::int32_t>(cx), static_cast<std::int32_t>(cy)};
}

std::optional<ResizeDirection> resize_edge(double x, double y, int w, int h, int border) {
  const bool left = x < border, right = x >= w - border, top = y < border, bottom = y >= h - border;
  if ((left && right) || (top && bottom)) return std::nullopt;
  if (top && left) return ResizeDirection::NorthWest;
  if (top && right) return ResizeDirection::NorthEast;
  if (bottom && left) return ResizeDirection::SouthWest;
  if (bottom && right) return ResizeDirection::SouthEast;
  if (left) return ResizeDirection::West;
  if (right) return ResizeDirection::East;
  if (top) return ResizeDirection::North;
  if (bottom) return ResizeDirection::South;
  return std::nullopt;
}

}  // namespace kestu::runtime
