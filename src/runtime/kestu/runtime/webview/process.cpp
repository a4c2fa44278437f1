// An ended web process leaves the view blank or frozen; its end is reported so the page can be
// brought back (a new process is started by the next load).
#include "kestu/runtime/webview/process.hpp"
#include "kestu/util/task/boundary.hpp"

namespace kestu::runtime {

namespace {

void on_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer data) noexcept {
  auto* state = static_cast<WebviewState*>(data);
  if (!state->load_trouble_handler) return;
  (void)util::guarded("a web process that ended", [&] {
  LoadTrouble trouble;
  switch (reason) {
    case WEBKIT_WEB_PROCESS_CRASHED:
      trouble = {LoadTrouble::Kind::WebProcessCrashed, {}, "the web process crashed"};
      break;
    case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT:
      trouble = {LoadTrouble::Kind::WebProcessMemory, {}, "the web process used too much memory"};
      break;
    default:
      trouble = {LoadTrouble::Kind::WebProcessEnded, {}, "the web process was ended"};
      break;
  }
  const char* uri = webkit_web_view_get_uri(view);
  trouble.url = uri ? uri : "";
  (void)util::guarded("load-trouble handler", [&] { state->load_trouble_handler(trouble); });
  });
}

}  // namespace

void connect_web_process_handlers(WebKitWebView* view, WebviewState& state) {
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_terminated), &state);
}

}  // namespace kestu::runtime
