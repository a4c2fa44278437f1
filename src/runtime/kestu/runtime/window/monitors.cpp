#include "kestu/runtime/window/monitors.hpp"

#include <algorithm>

#include "kestu/runtime/window_store.hpp"

namespace kestu::runtime {

namespace {

int integer_scale(GdkMonitor* monitor) { return std::max(1, gdk_monitor_get_scale_factor(monitor)); }

// GDK reports monitors in logical pixels; the records carry physical ones.
PhysicalPosition<std::int32_t> physical_position(int x, int y, int scale) {
  return {clamp_round<std::int32_t>(static_cast<double>(x) * scale),
          clamp_round<std::int32_t>(static_cast<double>(y) * scale)};
}
PhysicalSize<std::uint32_t> physical_size(int width, int height, int scale) {
  return {clamp_round<std::uint32_t>(static_cast<double>(width) * scale),
          clamp_round<std::uint32_t>(static_cast<double>(height) * scale)};
}

bool contains(const Monitor& m, double x, double y) {
  const double left = m.position.x, top = m.position.y;
  return x >= left && y >= top && x < left + m.size.width && y < top + m.size.height;
}

}  // namespace

GdkMonitor* native_monitor_of(GtkWindow* window) {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
  if (GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(window)))
    if (GdkMonitor* monitor = gdk_display_get_monitor_at_window(display, native)) return monitor;
  if (GdkMonitor* primary = gdk_display_get_primary_monitor(display)) return primary;
  return gdk_display_get_n_monitors(display) > 0 ? gdk_display_get_monitor(display, 0) : nullptr;
}

Monitor monitor_record(GdkMonitor* monitor) {
  const int scale = integer_scale(monitor);
  GdkRectangle geometry{};
  gdk_monitor_get_geometry(monitor, &geometry);
  GdkRectangle work_area{};
  gdk_monitor_get_workarea(monitor, &work_area);

  Monitor record;
  if (const char* model = gdk_monitor_get_model(monitor)) record.name = model;
  record.size = physical_size(geometry.width, geometry.height, scale);
  record.position = physical_position(geometry.x, geometry.y, scale);
  record.scale_factor = scale;
  record.work_area.position = physical_position(work_area.x, work_area.y, scale);
  record.work_area.size = physical_size(work_area.width, work_area.height, scale);
  return record;
}

std::optional<Monitor> primary_monitor(GdkDisplay* display) {
  if (!display) return std::nullopt;
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  if (!monitor) return std::nullopt;
  return monitor_record(monitor);
}

std::vector<Monitor> available_monitors(GdkDisplay* display) {
  std::vector<Monitor> monitors;
  if (!display) return monitors;
  const int count = gdk_display_get_n_monitors(display);
  for (int i = 0; i < count; ++i)
    if (GdkMonitor* monitor = gdk_display_get_monitor(display, i)) monitors.push_back(monitor_record(monitor));
  return monitors;
}

std::optional<Monitor> monitor_from_point(GdkDisplay* display, double x, double y) {
  // GDK's own lookup answers the nearest monitor; a point outside every monitor has none.
  for (auto& monitor : available_monitors(display))
    if (contains(monitor, x, y)) return std::move(monitor);
  return std::nullopt;
}

std::optional<Monitor> current_monitor(GtkWindow* window) {
  GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(window));
  if (!native) return std::nullopt;
  GdkMonitor* monitor = gdk_display_get_monitor_at_window(gtk_widget_get_display(GTK_WIDGET(window)), native);
  if (!monitor) return std::nullopt;
  return monitor_record(monitor);
}

}  // namespace kestu::runtime
