// window.ipc.postMessage: the script-message handler "ipc" of a web view.
#include <fmt/format.h>

#include <map>

#include "kestu/runtime/desktop_runtime.hpp"
#include "kestu/runtime/log.hpp"
#include "kestu/util/glib.hpp"
#include "kestu/runtime/webview/script_message.hpp"
#include "kestu/runtime/webview/entry.hpp"
#include "kestu/util/task/boundary.hpp"

namespace kestu::runtime {

namespace {

// WebKit runs a view made for a page's new-window request in the page configuration of the
// view that asked: the pop-up gets its opener's user scripts, and its script messages reach
// the opener's handler, which is told nothing of where they came from. So while a live view
// descends from this one, a message here may be the pop-up's, and it is not taken for the
// opener's (a pop-up of another origin would get the opener's access).
bool messages_shared_with_popup(DesktopRuntime& runtime, WebviewId opener) {
  // Most programs open no pop-up: then every message is its view's, found without building
  // anything (this runs for every postMessage call).
  bool any_related = false;
  for (auto& [window_id, window] : runtime.windows())
    for (auto& webview : window->webviews)
      if (WebviewState* s = webview_state(webview->inner.get()); s && s->related_view) any_related = true;
  if (!any_related) return false;
  std::map<WebviewId, std::optional<WebviewId>> related;
  for (auto& [window_id, window] : runtime.windows())
    for (auto& webview : window->webviews)
      if (WebviewState* s = webview_state(webview->inner.get())) related.emplace(s->webview_id, s->related_view);
  for (const auto& [id, parent] : related) {
    std::optional<WebviewId> at = parent;
    // Bounded by the number of views, so that no cycle of relations can keep it going.
    for (std::size_t steps = 0; at && steps < related.size(); ++steps) {
      if (*at == opener) return true;
      auto next = related.find(*at);
      if (next == related.end()) break;
      at = next->second;
    }
  }
  return false;
}

// The 4.1 API hands the message over as a WebKitJavascriptResult.
G_GNUC_BEGIN_IGNORE_DEPRECATIONS
void on_script_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) noexcept {
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  auto* state = static_cast<WebviewState*>(data);
  if (!state->ipc_handler) return;
  (void)util::guarded("a script message", [&] {
  if (messages_shared_with_popup(*state->runtime, state->webview_id)) {
    util::log_warn(fmt::format("a script message to web view {} was dropped: a pop-up it opened shares its channel",
                         state->label));
    return;
  }
  const char* uri = webkit_web_view_get_uri(state->view);
  const util::GCharPtr text(jsc_value_to_string(value));
  IpcMessage message{state->window_id, state->webview_id, state->label, uri ? uri : "", text ? text.get() : ""};
  (void)util::guarded("script-message handler", [&] { state->ipc_handler(message); });
  });
}
G_GNUC_END_IGNORE_DEPRECATIONS


}  // namespace

void connect_script_message_handler(WebKitWebView* view, WebviewState& state) {
  g_signal_connect(webkit_web_view_get_user_content_manager(view), "script-message-received::ipc",
                   G_CALLBACK(on_script_message), &state);
}

}  // namespace kestu::runtime
