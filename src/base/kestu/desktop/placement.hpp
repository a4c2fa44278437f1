#pragma once
// Where a new window goes and how large it may be: pure arithmetic over a monitor's work area.
#include <cstdint>
#include <optional>

#include "kestu/desktop/dpi.hpp"
#include "kestu/desktop/pending.hpp"

namespace kestu::runtime {

// A work area in the logical units GDK reports.
struct LogicalWorkArea {
  std::int32_t x = 0, y = 0, width = 0, height = 0;
};

// The window's physical size from its requested inner size and limits; 800 x 600 when none.
[[nodiscard]] PhysicalSize<std::uint32_t> requested_physical_size(const WindowAttributes& attrs, int scale);

// Shrinks the size to the work area minus the margin (physical pixels).
[[nodiscard]] PhysicalSize<std::uint32_t> limit_to_work_area(PhysicalSize<std::uint32_t> size,
                                                             const LogicalWorkArea& work_area, int scale,
                                                             const PreventOverflow& prevent);

// The top-left corner that centres a window of this physical size in the work area. A window
// larger than the work area gets a position left of or above the work area's corner.
[[nodiscard]] PhysicalPosition<std::int32_t> calculate_window_center_position(PhysicalSize<std::uint32_t> window,
                                                                              const LogicalWorkArea& work_area,
                                                                              int scale);

// The edge or corner a press at (x, y) in a window of w x h starts a resize from, within
// `border` pixels of the window's edge; none in the middle (or in a window too small to tell).
[[nodiscard]] std::optional<ResizeDirection> resize_edge(double x, double y, int w, int h, int border);

}  // namespace kestu::runtime
