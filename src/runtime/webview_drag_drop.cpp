// Drag and drop onto a web view, reported as window events.
#include "runtime/webview_handlers.hpp"

#include "runtime/desktop_runtime.hpp"

namespace kestu::runtime {

namespace {

// Drag and drop: WebKit must not open dropped files itself; the window reports the drag.
void post_drag(WebviewState* state, DragDropEvent event) {
  (void)state->runtime->post(msg::Webview{state->window_id, state->webview_id, vm::SynthesizedWindowEvent{std::move(event)}});
}

PhysicalPosition<double> drag_position(GtkWidget* widget, int x, int y) {
  const int s = gtk_widget_get_scale_factor(widget);
  return {double(x) * s, double(y) * s};
}

gboolean on_drag_motion(GtkWidget* widget, GdkDragContext* context, int x, int y, guint time, gpointer data) noexcept {
  auto* state = static_cast<WebviewState*>(data);
  if (!state->drag_entered) {
    state->drag_entered = true;
    state->drag_paths.clear();
    // Reported with the enter event once the dragged paths have arrived.
    state->drag_enter_position = drag_position(widget, x, y);
    gtk_drag_get_data(widget, context, gdk_atom_intern_static_string("text/uri-list"), time);
  } else {
    post_drag(state, {DragDropEvent::Kind::Over, {}, drag_position(widget, x, y)});
  }
  gdk_drag_status(context, GDK_ACTION_COPY, time);
  return TRUE;
}

void on_drag_data(GtkWidget* widget, GdkDragContext* context, int x, int y, GtkSelectionData* selection, guint,
                  guint time, gpointer data) noexcept {
  auto* state = static_cast<WebviewState*>(data);
  const bool dropping = g_object_get_data(G_OBJECT(widget), "kestu-dropping") != nullptr;
  std::vector<std::string> paths;
  if (gchar** uris = gtk_selection_data_get_uris(selection)) {
    for (gchar** u = uris; *u; ++u) {
      if (gchar* path = g_filename_from_uri(*u, nullptr, nullptr)) {
        paths.emplace_back(path);
        g_free(path);
      }
    }
    g_strfreev(uris);
  }
  state->drag_paths = paths;
  if (dropping) {
    g_object_set_data(G_OBJECT(widget), "kestu-dropping", nullptr);
    post_drag(state, {DragDropEvent::Kind::Drop, std::move(paths), drag_position(widget, x, y)});
    state->drag_entered = false;
    gtk_drag_finish(context, TRUE, FALSE, time);
  } else {
    post_drag(state, {DragDropEvent::Kind::Enter, std::move(paths), state->drag_enter_position});
  }
}

gboolean on_drag_drop(GtkWidget* widget, GdkDragContext* context, int, int, guint time, gpointer) noexcept {
  g_object_set_data(G_OBJECT(widget), "kestu-dropping", GINT_TO_POINTER(1));
  gtk_drag_get_data(widget, context, gdk_atom_intern_static_string("text/uri-list"), time);
  return TRUE;
}

void on_drag_leave(GtkWidget* widget, GdkDragContext*, guint, gpointer data) noexcept {
  auto* state = static_cast<WebviewState*>(data);
  // GTK sends leave before drop as well; only a leave without a drop ends the drag.
  if (g_object_get_data(G_OBJECT(widget), "kestu-dropping")) return;
  state->drag_entered = false;
  post_drag(state, {DragDropEvent::Kind::Leave, {}, {}});
}

}  // namespace

void connect_drag_drop_handlers(WebKitWebView* view, WebviewState& state) {
  GtkWidget* widget = GTK_WIDGET(view);
  g_signal_connect(widget, "drag-motion", G_CALLBACK(on_drag_motion), &state);
  g_signal_connect(widget, "drag-data-received", G_CALLBACK(on_drag_data), &state);
  g_signal_connect(widget, "drag-drop", G_CALLBACK(on_drag_drop), &state);
  g_signal_connect(widget, "drag-leave", G_CALLBACK(on_drag_leave), &state);
}

}  // namespace kestu::runtime
