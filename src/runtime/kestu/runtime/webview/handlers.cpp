#include "kestu/runtime/webview/handlers.hpp"
#include "kestu/runtime/webview/navigation.hpp"
#include "kestu/runtime/webview/script_message.hpp"
#include "kestu/runtime/webview/drag_drop.hpp"
#include "kestu/runtime/webview/load_failed.hpp"
#include "kestu/runtime/webview/process.hpp"

#include "kestu/runtime/desktop_runtime.hpp"
#include "kestu/runtime/webview/extension_calls.hpp"

namespace kestu::runtime {

void connect_webview_handlers(WebKitWebView* view, WebviewState& state) {
  // First, so that its refusal of a dropped file's navigation is decided before the application's.
  if (state.drag_drop) connect_drag_drop_handlers(view, state);
  connect_navigation_handlers(view, state);
  connect_script_message_handler(view, state);
  connect_load_failed_handlers(view, state);
  connect_web_process_handlers(view, state);
  // Last, so that the application's native part sees the view with the runtime's handlers in place.
  connect_extension_hooks(view, state);
}

}  // namespace kestu::runtime
