/*
 * Converts size, position and limit requests to GTK's logical units, and converts GTK's answers
 * back to physical pixels. Changes to the limits meet in apply_size_limits, which stores the full
 * set in the window's extras and hands GTK a complete set of hints. The setters for one side
 * therefore start from the stored set and replace just their own half. Centring builds on the same
 * frame measurement that callers can ask for.
 */
#include "kestu/runtime/window/geometry.hpp"

#include <algorithm>
#include <cmath>

#include "kestu/desktop/placement.hpp"
#include "kestu/runtime/window/monitors.hpp"

namespace kestu::runtime {

namespace {

// GTK adds the client-side decoration to the limits it is given, so "no limit" has to be a
// finite extent that survives that addition; no display offers a larger window anyway.
constexpr int kNoMaxExtent = 1 << 20;

// Keeps an extent between the given lowest value and kNoMaxExtent: with lowest 1, a 0 becomes 1,
// and 2000000 becomes 1048576.
int logical_extent(double v, int lowest) {
  return std::clamp(clamp_round<std::int32_t>(v), lowest, kNoMaxExtent);
}

std::optional<double> logical_width(const std::optional<Size>& size, double scale) {
  if (!size) return std::nullopt;
  return size->to_logical(scale).width;
}
std::optional<double> logical_height(const std::optional<Size>& size, double scale) {
  if (!size) return std::nullopt;
  return size->to_logical(scale).height;
}

std::optional<double> to_logical(const std::optional<PixelUnit>& v, double scale) {
  if (!v) return std::nullopt;
  return v->to_logical(scale);
}

}  // namespace

double window_scale_factor(GtkWindow* window) {
  // The floor of 1 keeps conversions from dividing by zero.
  return static_cast<double>(std::max(1, gtk_widget_get_scale_factor(GTK_WIDGET(window))));
}

void apply_size_limits(GtkWindow* window, const SizeLimits& limits) {
  // Stored as requested, before rounding and clamping, so that later changes to one side start
  // from the exact values.
  window_extras(window).limits = limits;
  GdkGeometry geometry{};
  // A bit is set only when one of its two limits is present. With no limits at all the mask stays
  // 0, which lifts those set earlier.
  int mask = 0;
  if (limits.min_width || limits.min_height) {
    mask |= GDK_HINT_MIN_SIZE;
    // One hint covers both directions, so an absent partner needs a neutral value: 0 for a
    // minimum, kNoMaxExtent for a maximum. A maximum height of 600 alone gives 1048576 by 600.
    geometry.min_width = limits.min_width ? logical_extent(*limits.min_width, 0) : 0;
    geometry.min_height = limits.min_height ? logical_extent(*limits.min_height, 0) : 0;
  }
  if (limits.max_width || limits.max_height) {
    mask |= GDK_HINT_MAX_SIZE;
    // At least 1, since a maximum of 0 would leave the window no extent.
    geometry.max_width = limits.max_width ? logical_extent(*limits.max_width, 1) : kNoMaxExtent;
    geometry.max_height = limits.max_height ? logical_extent(*limits.max_height, 1) : kNoMaxExtent;
  }
  // Each call replaces the previous hints, which is why minimum and maximum have to be passed
  // together even if just one of them changed.
  gtk_window_set_geometry_hints(window, nullptr, &geometry, static_cast<GdkWindowHints>(mask));
}

void set_inner_size(GtkWindow* window, const Size& size) {
  const LogicalSize logical = size.to_logical(window_scale_factor(window));
  // GTK refuses to resize to zero or less, hence the lowest value of 1.
  gtk_window_resize(window, logical_extent(logical.width, 1), logical_extent(logical.height, 1));
}

void set_min_size(GtkWindow* window, const std::optional<Size>& size) {
  const double scale = window_scale_factor(window);
  // A copy, changed and then passed on whole, so the maximum survives. An absent size clears both
  // minimums.
  SizeLimits limits = window_extras(window).limits;
  limits.min_width = logical_width(size, scale);
  limits.min_height = logical_height(size, scale);
  apply_size_limits(window, limits);
}

void set_max_size(GtkWindow* window, const std::optional<Size>& size) {
  const double scale = window_scale_factor(window);
  // The mirror of set_min_size: the stored minimums pass through untouched.
  SizeLimits limits = window_extras(window).limits;
  limits.max_width = logical_width(size, scale);
  limits.max_height = logical_height(size, scale);
  apply_size_limits(window, limits);
}

void set_size_constraints(GtkWindow* window, const WindowSizeConstraints& c) {
  const double scale = window_scale_factor(window);
  // Unlike the two setters above this one does not read the stored limits, so a constraint absent
  // from the request is removed.
  apply_size_limits(window, SizeLimits{
                                .min_width = to_logical(c.min_width, scale),
                                .min_height = to_logical(c.min_height, scale),
                                .max_width = to_logical(c.max_width, scale),
                                .max_height = to_logical(c.max_height, scale),
                            });
}

void set_outer_position(GtkWindow* window, const Position& position) {
  const LogicalPosition logical = position.to_logical(window_scale_factor(window));
  gtk_window_move(window, clamp_round<std::int32_t>(logical.x), clamp_round<std::int32_t>(logical.y));
}

void center_window(GtkWindow* window) {
  GdkMonitor* monitor = native_monitor_of(window);
  // Without a monitor there is no area to centre in, and the window stays where it is.
  if (!monitor) return;
  GdkRectangle area{};
  gdk_monitor_get_workarea(monitor, &area);
  const int scale = std::max(1, gdk_monitor_get_scale_factor(monitor));
  // The frame is what gtk_window_move places, so the frame is what gets centred.
  const auto position =
      calculate_window_center_position(outer_size(window), {area.x, area.y, area.width, area.height}, scale);
  // The computed position is physical while gtk_window_move takes logical units: 560 at scale 2
  // moves the window to 280.
  gtk_window_move(window, static_cast<int>(std::lround(position.x / static_cast<double>(scale))),
                  static_cast<int>(std::lround(position.y / static_cast<double>(scale))));
}

Result<PhysicalPosition<std::int32_t>> inner_position(GtkWindow* window) {
  GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(window));
  // The GdkWindow exists only once the widget is realized; before that there is no origin to
  // report, and 0, 0 would pass for a real position.
  if (!native) return fail(ErrorKind::FailedToSendMessage);
  int x = 0, y = 0;
  gdk_window_get_origin(native, &x, &y);
  const double scale = window_scale_factor(window);
  return PhysicalPosition<std::int32_t>{clamp_round<std::int32_t>(x * scale), clamp_round<std::int32_t>(y * scale)};
}

Result<PhysicalPosition<std::int32_t>> outer_position(GtkWindow* window) {
  GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(window));
  if (!native) return fail(ErrorKind::FailedToSendMessage);
  GdkRectangle frame{};
  // The extents include the window manager's frame, so this position can lie above and to the left
  // of inner_position.
  gdk_window_get_frame_extents(native, &frame);
  const double scale = window_scale_factor(window);
  return PhysicalPosition<std::int32_t>{clamp_round<std::int32_t>(frame.x * scale),
                                        clamp_round<std::int32_t>(frame.y * scale)};
}

PhysicalSize<std::uint32_t> inner_size(GtkWindow* window) {
  int width = 0, height = 0;
  // GTK leaves client-side decorations out of this size, and it answers before the window is
  // realized too, so no failure case is needed.
  gtk_window_get_size(window, &width, &height);
  const double scale = window_scale_factor(window);
  return {clamp_round<std::uint32_t>(width * scale), clamp_round<std::uint32_t>(height * scale)};
}

PhysicalSize<std::uint32_t> outer_size(GtkWindow* window) {
  GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(window));
  // Before the window has a surface there is no frame yet; its client size is all it has.
  if (!native) return inner_size(window);
  GdkRectangle frame{};
  gdk_window_get_frame_extents(native, &frame);
  const double scale = window_scale_factor(window);
  // Scaled like the position: a frame 820 wide at scale 2 is reported as 1640.
  return {clamp_round<std::uint32_t>(frame.width * scale), clamp_round<std::uint32_t>(frame.height * scale)};
}

}  // namespace kestu::runtime
