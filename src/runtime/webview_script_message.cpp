// window.ipc.postMessage: the script-message handler "ipc" of a web view.
#include "runtime/webview_handlers.hpp"
#include "util/task/boundary.hpp"

namespace kestu::runtime {

namespace {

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
  (void)util::guarded("script-message handler", [&] { state->ipc_handler(message); });
}
G_GNUC_END_IGNORE_DEPRECATIONS


}  // namespace

void connect_script_message_handler(WebKitWebView* view, WebviewState& state) {
  g_signal_connect(webkit_web_view_get_user_content_manager(view), "script-message-received::ipc",
                   G_CALLBACK(on_script_message), &state);
}

}  // namespace kestu::runtime
