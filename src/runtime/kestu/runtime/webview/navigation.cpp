// Navigation, new-window requests, page loads, titles and window.close() of a web view.
#include "kestu/runtime/webview/navigation.hpp"

#include <fmt/format.h>

#include "kestu/runtime/desktop_runtime.hpp"
#include "kestu/runtime/log.hpp"
#include "kestu/runtime/webview/user_gestures.hpp"
#include "kestu/util/url.hpp"
#include "kestu/util/task/boundary.hpp"

namespace kestu::runtime {

namespace {

// Called from the signal handlers below, outside their other guards.
bool parses(const char* uri) noexcept {
  return uri && util::guarded_or("url check", false, [&] { return util::Url::parse(uri).has_value(); });
}

NavigationRequest::Kind navigation_kind(WebKitNavigationType type) {
  switch (type) {
    case WEBKIT_NAVIGATION_TYPE_LINK_CLICKED: return NavigationRequest::Kind::LinkClicked;
    case WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED: return NavigationRequest::Kind::FormSubmitted;
    case WEBKIT_NAVIGATION_TYPE_BACK_FORWARD: return NavigationRequest::Kind::BackForward;
    case WEBKIT_NAVIGATION_TYPE_RELOAD: return NavigationRequest::Kind::Reload;
    case WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED: return NavigationRequest::Kind::FormResubmitted;
    default: return NavigationRequest::Kind::Other;
  }
}

NavigationRequest navigation_request(WebKitNavigationAction* action, const char* uri) {
  NavigationRequest request;
  request.url = uri;
  request.kind = navigation_kind(webkit_navigation_action_get_navigation_type(action));
  request.mouse_button = webkit_navigation_action_get_mouse_button(action);
  const guint modifiers = webkit_navigation_action_get_modifiers(action);
  request.ctrl = (modifiers & GDK_CONTROL_MASK) != 0;
  request.shift = (modifiers & GDK_SHIFT_MASK) != 0;
  request.redirect = webkit_navigation_action_is_redirect(action) != FALSE;
  request.user_gesture = webkit_navigation_action_is_user_gesture(action) != FALSE;
  return request;
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer data) noexcept {
  auto* state = static_cast<WebviewState*>(data);
  // New windows are decided once, in "create", which both links with a target and
  // window.open reach; deciding here as well would ask the handler twice for one request.
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION || !state->navigation_handler) return FALSE;
  auto* action = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  // A URL that cannot be parsed is not for the application to judge: it is allowed.
  // A handler that fails has not allowed anything.
  const bool allowed = util::guarded_or("navigation handler", false, [&] {
    return !parses(uri) || state->navigation_handler(navigation_request(action, uri));
  });
  if (allowed) webkit_policy_decision_use(decision);
  else webkit_policy_decision_ignore(decision);
  return TRUE;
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
  return util::guarded_or("new-window handler", static_cast<GtkWidget*>(nullptr), [&]() -> GtkWidget* {
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    // window.open('') asks for an empty window, which is about:blank; any other URL that
    // cannot be parsed is denied.
    const char* asked = uri && *uri ? uri : "about:blank";
    if (!parses(asked)) return nullptr;
    const NewWindowResponse response = state->new_window_handler(navigation_request(action, asked));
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
  });
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) noexcept {
  auto* state = static_cast<WebviewState*>(data);
  // From here on scripts for the document before are not run: it is gone.
  if (event == WEBKIT_LOAD_COMMITTED && state->page_counter) state->page_counter->fetch_add(1, std::memory_order_acq_rel);
  if (!state->page_load_handler) return;
  if (event == WEBKIT_LOAD_REDIRECTED) return;
  const char* uri = webkit_web_view_get_uri(view);
  // What the old document left behind goes whatever the new one's address.
  if (event != WEBKIT_LOAD_COMMITTED && !parses(uri)) return;
  const auto kind = event == WEBKIT_LOAD_STARTED     ? PageLoadEvent::Started
                    : event == WEBKIT_LOAD_COMMITTED ? PageLoadEvent::Committed
                                                     : PageLoadEvent::Finished;
  (void)util::guarded("page-load handler", [&] { state->page_load_handler(uri ? uri : "", kind); });
}

void on_title(WebKitWebView* view, GParamSpec*, gpointer data) noexcept {
  auto* state = static_cast<WebviewState*>(data);
  if (!state->title_handler) return;
  const char* title = webkit_web_view_get_title(view);
  (void)util::guarded("title handler", [&] { state->title_handler(title ? title : ""); });
}

void on_close(WebKitWebView* view, gpointer data) noexcept {
  auto* state = static_cast<WebviewState*>(data);
  // WebDriver's Close Window reaches the view through the same signal as a page's
  // window.close(); it is the driver's request, not the page's, so it is not asked about.
  const bool automated = webkit_web_view_is_controlled_by_automation(view) != FALSE;
  (void)util::guarded("close handler", [&] {
    if (!automated && state->close_handler && !state->close_handler()) {
      util::log_warn(fmt::format("web view {} asked to close its window with window.close(); it stays open", state->label));
      return;
    }
    (void)state->runtime->post(msg::Window{state->window_id, wm::Close{}});
  });
}

}  // namespace

void connect_navigation_handlers(WebKitWebView* view, WebviewState& state) {
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), &state);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), &state);
  g_signal_connect(view, "create", G_CALLBACK(on_create), &state);
  g_signal_connect(view, "notify::title", G_CALLBACK(on_title), &state);
  g_signal_connect(view, "close", G_CALLBACK(on_close), &state);
  track_user_gestures(view, state.webview_id);
}

}  // namespace kestu::runtime
