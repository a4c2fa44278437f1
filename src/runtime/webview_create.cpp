#include "runtime/window_signals.hpp"

namespace kestu::runtime {

Result<> create_content_webview(DesktopRuntime&, WindowId, WindowWrapper&, std::shared_ptr<PendingWebview>,
                                WebviewId) {
  return {};
}

void DesktopRuntime::execute_webview_request(msg::Webview) {}

}  // namespace kestu::runtime
