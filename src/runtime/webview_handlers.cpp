/*
 * Connects a web view's handlers in one call, all sharing one state; drag and drop joins only when
 * state.drag_drop is set.
 */
#include "runtime/webview_handlers.hpp"

namespace kestu::runtime {

void connect_webview_handlers(WebKitWebView* view, WebviewState& state) {
  connect_navigation_handlers(view, state);
  connect_script_message_handler(view, state);
  connect_load_failed_handlers(view, state);
  connect_web_process_handlers(view, state);
  if (state.drag_drop) connect_drag_drop_handlers(view, state);
}

}  // namespace kestu::runtime
