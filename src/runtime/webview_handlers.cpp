#include "runtime/webview_handlers.hpp"

#include <fmt/format.h>

#include "core/runtime/placement.hpp"
#include "runtime/desktop_runtime.hpp"
#include "runtime/window_ops.hpp"
#include "runtime/log.hpp"
#include "util/url.hpp"

namespace kestu::runtime {

namespace {

bool parses(const char* uri) { return uri && util::Url::parse(uri).has_value(); }

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer data) noexcept {
  auto* state = static_cast<WebviewState*>(data);
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    if (!state->navigation_handler) return FALSE;
    auto* action = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    // A URL that cannot be parsed is not for the application to judge: it is allowed.
    if (!parses(uri) || state->navigation_handler(uri)) webkit_policy_decision_use(decision);
    else webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  // New windows are decided once, in "create", which both links with a target and
  // window.open reach; deciding here as well would ask the handler twice for one request.
  return FALSE;
}

WebKitWebView* content_webview(DesktopRuntime& runtime, WindowId window) {
  auto it = runtime.windows().find(window);
  if (it == runtime.windows().end() || it->second->webviews.empty()) return nullptr;
  return it->second->webviews.front()->inner.get();
}

// Returning no view leaves the request to WebKit, which opens nothing by itself; so Allow and
// Deny end the same way here, and only Create opens a window.
GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer data) noexcept {
  auto* state = static_cast<WebviewState*>(data);
  if (!state->new_window_handler) return nullptr;
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  // A URL that cannot be parsed is denied.
  if (!parses(uri)) return nullptr;
  const NewWindowResponse response = state->new_window_handler(uri);
  if (response.kind != NewWindowResponse::Kind::Create) return nullptr;
  WebKitWebView* created = content_webview(*state->runtime, response.window);
  const WebviewState* created_state = created ? webview_state(created) : nullptr;
  // WebKit loads the request into the view it is given, which must share the asking view's
  // web process: anything else is refused rather than handed over.
  if (!created_state || created_state->related_view != state->webview_id) {
    log_error(fmt::format("the window answering a new-window request of web view {} has no web view created "
                          "related to it",
                          state->label));
    return nullptr;
  }
  return GTK_WIDGET(created);
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) noexcept {
  auto* state = static_cast<WebviewState*>(data);
  if (!state->page_load_handler) return;
  if (event != WEBKIT_LOAD_STARTED && event != WEBKIT_LOAD_FINISHED) return;
  const char* uri = webkit_web_view_get_uri(view);
  if (!parses(uri)) return;
  state->page_load_handler(uri, event == WEBKIT_LOAD_STARTED ? PageLoadEvent::Started : PageLoadEvent::Finished);
}

void on_title(WebKitWebView* view, GParamSpec*, gpointer data) noexcept {
  auto* state = static_cast<WebviewState*>(data);
  if (!state->title_handler) return;
  const char* title = webkit_web_view_get_title(view);
  state->title_handler(title ? title : "");
}

// The 4.1 API hands the message over as a WebKitJavascriptResult.
G_GNUC_BEGIN_IGNORE_DEPRECATIONS
void on_script_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) noexcept {
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  auto* state = static_cast<WebviewState*>(data);
  if (!state->ipc_handler) return;
  const char* uri = webkit_web_view_get_uri(state->view);
  char* text = jsc_value_to_string(value);
  IpcMessage message{state->window_id, state->webview_id, state->label, uri ? uri : "", text ? text : ""};
  g_free(text);
  state->ipc_handler(message);
}
G_GNUC_END_IGNORE_DEPRECATIONS

void on_close(WebKitWebView*, gpointer data) noexcept {
  auto* state = static_cast<WebviewState*>(data);
  (void)state->runtime->post(msg::Window{state->window_id, wm::Close{}});
}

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
    g_object_set_data(G_OBJECT(widget), "kestu-drag-pos", GINT_TO_POINTER((x << 16) | (y & 0xffff)));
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
    const int packed = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(widget), "kestu-drag-pos"));
    post_drag(state, {DragDropEvent::Kind::Enter, std::move(paths), drag_position(widget, packed >> 16, packed & 0xffff)});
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

gboolean on_button_press(GtkWidget* widget, GdkEventButton* event, gpointer) noexcept {
  if (event->button != 1 || event->type != GDK_BUTTON_PRESS) return FALSE;
  GtkWidget* top = gtk_widget_get_toplevel(widget);
  if (!GTK_IS_WINDOW(top)) return FALSE;
  GtkWindow* window = GTK_WINDOW(top);
  if (gtk_window_get_decorated(window) || !gtk_window_get_resizable(window) || gtk_window_is_maximized(window))
    return FALSE;
  int wx = 0, wy = 0, w = 0, h = 0;
  GdkWindow* gdk = gtk_widget_get_window(top);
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
  GdkEventButton press{};
  press.type = GDK_BUTTON_PRESS;
  press.button = 1;
  press.x_root = event->x_root;
  press.y_root = event->y_root;
  press.time = event->time;
  return on_button_press(widget, &press, data);
}

}  // namespace

void connect_webview_handlers(WebKitWebView* view, WebviewState& state) {
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), &state);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), &state);
  g_signal_connect(view, "create", G_CALLBACK(on_create), &state);
  g_signal_connect(view, "notify::title", G_CALLBACK(on_title), &state);
  g_signal_connect(view, "close", G_CALLBACK(on_close), &state);
  g_signal_connect(webkit_web_view_get_user_content_manager(view), "script-message-received::ipc",
                   G_CALLBACK(on_script_message), &state);
  if (state.drag_drop) {
    GtkWidget* widget = GTK_WIDGET(view);
    g_signal_connect(widget, "drag-motion", G_CALLBACK(on_drag_motion), &state);
    g_signal_connect(widget, "drag-data-received", G_CALLBACK(on_drag_data), &state);
    g_signal_connect(widget, "drag-drop", G_CALLBACK(on_drag_drop), &state);
    g_signal_connect(widget, "drag-leave", G_CALLBACK(on_drag_leave), &state);
  }
}

void connect_edge_resize(GtkWidget* widget) {
  gtk_widget_add_events(widget, GDK_BUTTON_PRESS_MASK | GDK_BUTTON1_MOTION_MASK | GDK_TOUCH_MASK);
  g_signal_connect(widget, "button-press-event", G_CALLBACK(on_button_press), nullptr);
  g_signal_connect(widget, "touch-event", G_CALLBACK(on_touch), nullptr);
}

}  // namespace kestu::runtime
