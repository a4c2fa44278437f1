#include "kestu/runtime/window/pointer.hpp"
#include "kestu/runtime/window/extras.hpp"
#include "kestu/runtime/window/geometry.hpp"
#include "kestu/util/glib.hpp"
#include "kestu/util/task/boundary.hpp"

namespace kestu::runtime {

namespace {

GdkDevice* pointer_of(GtkWindow* window) {
  GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(GTK_WIDGET(window)));
  return seat ? gdk_seat_get_pointer(seat) : nullptr;
}

// Shows the window's chosen cursor, or none while the cursor is hidden. Web views keep a
// surface of their own and set the page's cursor on it, so this governs the rest of the window.
void refresh_cursor(GtkWindow* window);

void realize_cb(GtkWidget* widget, gpointer) noexcept {
  (void)util::guarded("the window's cursor", [&] { refresh_cursor(GTK_WINDOW(widget)); });
}

void refresh_cursor(GtkWindow* window) {
  auto& extras = window_extras(window);
  GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(window));
  if (!native) {
    // A cursor chosen before the window is shown takes effect once it has a surface.
    if (!extras.cursor_hooked) g_signal_connect(window, "realize", G_CALLBACK(realize_cb), nullptr);
    extras.cursor_hooked = true;
    return;
  }
  const char* name = extras.cursor_visible ? css_cursor_name(extras.cursor_icon) : "none";
  const auto cursor =
      util::GObjectPtr<GdkCursor>::adopt(name ? gdk_cursor_new_from_name(gdk_window_get_display(native), name) : nullptr);
  gdk_window_set_cursor(native, cursor.get());
}


// The pointer's root position in logical pixels, which is what GTK's interactive drags start from.
bool pointer_root_position(GtkWindow* window, int& x, int& y) {
  GdkDevice* pointer = pointer_of(window);
  if (!pointer) return false;
  gdk_device_get_position(pointer, nullptr, &x, &y);
  return true;
}

}  // namespace

const char* css_cursor_name(CursorIcon icon) {
  switch (icon) {
    case CursorIcon::Default: return nullptr;
    case CursorIcon::Crosshair: return "crosshair";
    case CursorIcon::Hand: return "pointer";
    case CursorIcon::Arrow: return "default";
    case CursorIcon::Move: return "move";
    case CursorIcon::Text: return "text";
    case CursorIcon::Wait: return "wait";
    case CursorIcon::Help: return "help";
    case CursorIcon::Progress: return "progress";
    case CursorIcon::NotAllowed: return "not-allowed";
    case CursorIcon::ContextMenu: return "context-menu";
    case CursorIcon::Cell: return "cell";
    case CursorIcon::VerticalText: return "vertical-text";
    case CursorIcon::Alias: return "alias";
    case CursorIcon::Copy: return "copy";
    case CursorIcon::NoDrop: return "no-drop";
    case CursorIcon::Grab: return "grab";
    case CursorIcon::Grabbing: return "grabbing";
    case CursorIcon::AllScroll: return "all-scroll";
    case CursorIcon::ZoomIn: return "zoom-in";
    case CursorIcon::ZoomOut: return "zoom-out";
    case CursorIcon::EResize: return "e-resize";
    case CursorIcon::NResize: return "n-resize";
    case CursorIcon::NeResize: return "ne-resize";
    case CursorIcon::NwResize: return "nw-resize";
    case CursorIcon::SResize: return "s-resize";
    case CursorIcon::SeResize: return "se-resize";
    case CursorIcon::SwResize: return "sw-resize";
    case CursorIcon::WResize: return "w-resize";
    case CursorIcon::EwResize: return "ew-resize";
    case CursorIcon::NsResize: return "ns-resize";
    case CursorIcon::NeswResize: return "nesw-resize";
    case CursorIcon::NwseResize: return "nwse-resize";
    case CursorIcon::ColResize: return "col-resize";
    case CursorIcon::RowResize: return "row-resize";
  }
  return nullptr;
}

void set_cursor_icon(GtkWindow* window, CursorIcon icon) {
  window_extras(window).cursor_icon = icon;
  refresh_cursor(window);
}

void set_cursor_visible(GtkWindow* window, bool visible) {
  window_extras(window).cursor_visible = visible;
  refresh_cursor(window);
}

void set_cursor_position(GtkWindow* window, const Position& position) {
  GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(window));
  GdkDevice* pointer = pointer_of(window);
  if (!native || !pointer) return;
  int origin_x = 0, origin_y = 0;
  gdk_window_get_origin(native, &origin_x, &origin_y);
  const LogicalPosition logical = position.to_logical(window_scale_factor(window));
  gdk_device_warp(pointer, gtk_window_get_screen(window), clamp_round<std::int32_t>(origin_x + logical.x),
                  clamp_round<std::int32_t>(origin_y + logical.y));
}

void set_ignore_cursor_events(GtkWindow* window, bool ignore) {
  if (!ignore) {
    gtk_widget_input_shape_combine_region(GTK_WIDGET(window), nullptr);
    return;
  }
  // An empty input shape lets every pointer event fall through to whatever lies below.
  cairo_region_t* empty = cairo_region_create();
  gtk_widget_input_shape_combine_region(GTK_WIDGET(window), empty);
  cairo_region_destroy(empty);
}

void drag_window(GtkWindow* window) {
  int x = 0, y = 0;
  if (!pointer_root_position(window, x, y)) return;
  gtk_window_begin_move_drag(window, 1, x, y, gtk_get_current_event_time());
}

void resize_drag_window(GtkWindow* window, ResizeDirection direction) {
  int x = 0, y = 0;
  if (!pointer_root_position(window, x, y)) return;
  gtk_window_begin_resize_drag(window, window_edge(direction), 1, x, y, gtk_get_current_event_time());
}

GdkWindowEdge window_edge(ResizeDirection direction) {
  switch (direction) {
    case ResizeDirection::East: return GDK_WINDOW_EDGE_EAST;
    case ResizeDirection::North: return GDK_WINDOW_EDGE_NORTH;
    case ResizeDirection::NorthEast: return GDK_WINDOW_EDGE_NORTH_EAST;
    case ResizeDirection::NorthWest: return GDK_WINDOW_EDGE_NORTH_WEST;
    case ResizeDirection::South: return GDK_WINDOW_EDGE_SOUTH;
    case ResizeDirection::SouthEast: return GDK_WINDOW_EDGE_SOUTH_EAST;
    case ResizeDirection::SouthWest: return GDK_WINDOW_EDGE_SOUTH_WEST;
    case ResizeDirection::West: return GDK_WINDOW_EDGE_WEST;
  }
  return GDK_WINDOW_EDGE_SOUTH_EAST;
}

}  // namespace kestu::runtime
