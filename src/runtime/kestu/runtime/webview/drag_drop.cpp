// Drag and drop onto a web view, reported as window events.
#include "kestu/runtime/webview/drag_drop.hpp"

#include "kestu/runtime/desktop_runtime.hpp"
#include "kestu/util/glib.hpp"
#include "kestu/util/task/boundary.hpp"

namespace kestu::runtime {

namespace {

// Drags are reported as window events and go on to the web view as well, so that the page's
// own drag and drop works: the handlers watch what WebKit does and never claim the drag. Only
// WebKit's habit of opening a dropped file that the page did not take is refused.
// Called from GTK's signals: what the copies and the post throw stops here.
void post_drag(WebviewState* state, DragDropEvent event) noexcept {
  (void)util::guarded("a drag event", [&] {
    (void)state->runtime->post(msg::Webview{state->window_id, state->webview_id, vm::SynthesizedWindowEvent{std::move(event)}});
  });
}

PhysicalPosition<double> drag_position(GtkWidget* widget, int x, int y) {
  const int s = gtk_widget_get_scale_factor(widget);
  return {double(x) * s, double(y) * s};
}

gboolean on_drag_motion(GtkWidget* widget, GdkDragContext*, int x, int y, guint, gpointer data) noexcept {
  auto* state = static_cast<WebviewState*>(data);
  if (!state->drag_entered) {
    state->drag_entered = true;
    state->drag_reported = false;
    state->drop_pending = false;
    state->refuse_file_navigation = false;
    state->drag_paths.clear();
    state->dropped_paths.clear();
    // Reported with the enter event once the dragged paths have arrived: WebKit asks for them.
    state->drag_enter_position = drag_position(widget, x, y);
  } else if (state->drag_reported) {
    post_drag(state, {DragDropEvent::Kind::Over, {}, drag_position(widget, x, y)});
  }
  return FALSE;
}

std::vector<std::string> dragged_paths(GtkSelectionData* selection) {
  std::vector<std::string> paths;
  if (const util::GStrvPtr uris(gtk_selection_data_get_uris(selection)); uris) {
    for (gchar** u = uris.get(); *u; ++u)
      if (const util::GCharPtr path(g_filename_from_uri(*u, nullptr, nullptr)); path) paths.emplace_back(path.get());
  }
  return paths;
}

void post_drop(WebviewState* state) noexcept {
  state->drop_pending = false;
  state->drag_entered = false;
  (void)util::guarded("a drop", [&] {
    state->dropped_paths = state->drag_paths;
    post_drag(state, {DragDropEvent::Kind::Drop, state->drag_paths, state->drop_position});
  });
}

void on_drag_data(GtkWidget*, GdkDragContext*, int, int, GtkSelectionData* selection, guint, guint, gpointer data) noexcept {
  auto* state = static_cast<WebviewState*>(data);
  if (gtk_selection_data_get_target(selection) != gdk_atom_intern_static_string("text/uri-list")) return;
  if (state->drag_reported && !state->drop_pending) return;
  (void)util::guarded("dragged files", [&] {
    state->drag_paths = dragged_paths(selection);
    if (!state->drag_reported) {
      state->drag_reported = true;
      post_drag(state, {DragDropEvent::Kind::Enter, state->drag_paths, state->drag_enter_position});
    }
  });
  if (state->drop_pending) post_drop(state);
}

gboolean on_drag_drop(GtkWidget* widget, GdkDragContext*, int x, int y, guint, gpointer data) noexcept {
  auto* state = static_cast<WebviewState*>(data);
  state->drop_position = drag_position(widget, x, y);
  state->refuse_file_navigation = true;  // until the next drag begins
  // Without the paths yet, the drop is reported when they arrive.
  if (state->drag_reported) post_drop(state);
  else state->drop_pending = true;
  return FALSE;
}

void on_drag_leave(GtkWidget*, GdkDragContext*, guint, gpointer data) noexcept {
  auto* state = static_cast<WebviewState*>(data);
  if (!state->drag_entered || state->drop_pending) return;
  // GTK sends leave before "drag-drop" as well, in the same turn of the loop: the leave is
  // decided a turn later, when a drop has ended the drag or not.
  g_idle_add_full(G_PRIORITY_DEFAULT, +[](gpointer p) noexcept -> gboolean {
    auto* view = static_cast<WebKitWebView*>(p);
    if (auto* s = webview_state(view); s && s->drag_entered && !s->drop_pending) {
      s->drag_entered = false;
      if (s->drag_reported) post_drag(s, {DragDropEvent::Kind::Leave, {}, {}});
    }
    return G_SOURCE_REMOVE;
  }, g_object_ref(state->view), g_object_unref);
}

// A drop the page did not take makes WebKit load the dropped file in the view.
gboolean on_dropped_file_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                gpointer data) noexcept {
  auto* state = static_cast<WebviewState*>(data);
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION || !state->refuse_file_navigation) return FALSE;
  auto* action = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (!uri || !g_str_has_prefix(uri, "file:")) return FALSE;
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

}  // namespace

void connect_drag_drop_handlers(WebKitWebView* view, WebviewState& state) {
  GtkWidget* widget = GTK_WIDGET(view);
  g_signal_connect(widget, "drag-motion", G_CALLBACK(on_drag_motion), &state);
  g_signal_connect(widget, "drag-data-received", G_CALLBACK(on_drag_data), &state);
  g_signal_connect(widget, "drag-drop", G_CALLBACK(on_drag_drop), &state);
  g_signal_connect(widget, "drag-leave", G_CALLBACK(on_drag_leave), &state);
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_dropped_file_policy), &state);
}

}  // namespace kestu::runtime
