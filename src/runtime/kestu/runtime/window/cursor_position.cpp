#include "kestu/runtime/window/cursor_position.hpp"

#include <algorithm>
#include <string_view>

namespace kestu::runtime {

Result<PhysicalPosition<double>> cursor_position(GdkDisplay* display) {
  if (!display) return fail(ErrorKind::FailedToGetCursorPosition);
  GdkSeat* seat = gdk_display_get_default_seat(display);
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  // Wayland does not tell clients where the pointer is outside their own surfaces; a made-up
  // position would be taken for a real one.
  if (!pointer || std::string_view(G_OBJECT_TYPE_NAME(display)) == "GdkWaylandDisplay")
    return fail(ErrorKind::FailedToGetCursorPosition);
  double x = 0, y = 0;
  gdk_device_get_position_double(pointer, nullptr, &x, &y);
  GdkMonitor* monitor = gdk_display_get_monitor_at_point(display, static_cast<int>(x), static_cast<int>(y));
  const double scale = monitor ? std::max(1, gdk_monitor_get_scale_factor(monitor)) : 1;
  return PhysicalPosition<double>{x * scale, y * scale};
}

}  // namespace kestu::runtime
