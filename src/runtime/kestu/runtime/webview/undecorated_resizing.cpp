// Undecorated resizable windows are resized from the border of their web view.
#include "kestu/desktop/placement.hpp"
#include "kestu/runtime/webview/undecorated_resizing.hpp"
#include "kestu/runtime/window/pointer.hpp"

namespace kestu::runtime {

namespace {

gboolean on_button_press(GtkWidget* widget, GdkEventButton* event, gpointer) noexcept {
  // GTK reports a double click as two plain presses plus a GDK_2BUTTON_PRESS; the type check keeps
  // that extra event from starting another drag.
  if (event->button != 1 || event->type != GDK_BUTTON_PRESS) return FALSE;
  GtkWidget* top = gtk_widget_get_toplevel(widget);
  if (!GTK_IS_WINDOW(top)) return FALSE;
  GtkWindow* window = GTK_WINDOW(top);
  if (gtk_window_get_decorated(window) || !gtk_window_get_resizable(window) || gtk_window_is_maximized(window))
    return FALSE;
  int wx = 0, wy = 0, w = 0, h = 0;
  GdkWindow* gdk = gtk_widget_get_window(top);
  // The event carries root coordinates, so the window's origin is subtracted: a press at x_root
  // 1203 on a window at 1200 lies 3 from its left side, within the border of 5 at scale 1. At
  // scale 2 the border is 10.
  gdk_window_get_origin(gdk, &wx, &wy);
  gtk_window_get_size(window, &w, &h);
  const int border = 5 * gtk_widget_get_scale_factor(top);
  if (auto edge = resize_edge(event->x_root - wx, event->y_root - wy, w, h, border))
    gtk_window_begin_resize_drag(window, window_edge(*edge), 1, static_cast<int>(event->x_root), static_cast<int>(event->y_root),
                                 event->time);
  return FALSE;  // the page sees the press too
}

gboolean on_touch(GtkWidget* widget, GdkEventTouch* event, gpointer data) noexcept {
  if (event->type != GDK_TOUCH_BEGIN) return FALSE;
  // Only the fields on_button_press reads are filled in; the rest stay zero. A touch thus passes
  // the same window checks and starts the drag as button 1.
  GdkEventButton press{};
  press.type = GDK_BUTTON_PRESS;
  press.button = 1;
  press.x_root = event->x_root;
  press.y_root = event->y_root;
  press.time = event->time;
  return on_button_press(widget, &press, data);
}

}  // namespace

void connect_edge_resize(GtkWidget* widget) {
  // GDK delivers only events in the widget's mask, so without these bits the handlers below could
  // miss presses or touches.
  gtk_widget_add_events(widget, GDK_BUTTON_PRESS_MASK | GDK_BUTTON1_MOTION_MASK | GDK_TOUCH_MASK);
  g_signal_connect(widget, "button-press-event", G_CALLBACK(on_button_press), nullptr);
  g_signal_connect(widget, "touch-event", G_CALLBACK(on_touch), nullptr);
}

}  // namespace kestu::runtime
