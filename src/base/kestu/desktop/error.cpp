#include "kestu/desktop/error.hpp"

#include <fmt/format.h>

namespace kestu::runtime {

std::string Error::message() const {
  switch (kind) {
    case ErrorKind::CreateWebview: return fmt::format("failed to create webview: {}", detail);
    case ErrorKind::CreateWindow: return "failed to create window";
    case ErrorKind::InvalidWindowLabel:
      return "Window labels must only include alphanumeric characters, `-`, `/`, `:` and `_`.";
    case ErrorKind::FailedToSendMessage: return "failed to send message to the webview";
    case ErrorKind::FailedToReceiveMessage: return "failed to receive message from webview";
    case ErrorKind::Json: return fmt::format("JSON error: {}", detail);
    case ErrorKind::InvalidIcon: return fmt::format("invalid icon: {}", detail);
    case ErrorKind::FailedToGetMonitor: return "failed to get monitor";
    case ErrorKind::FailedToGetCursorPosition: return "failed to get cursor position";
    case ErrorKind::InvalidHeaderName: return fmt::format("Invalid header name: {}", detail);
    case ErrorKind::InvalidHeaderValue: return fmt::format("Invalid header value: {}", detail);
    case ErrorKind::InvalidStatusCode: return fmt::format("Invalid status code: {}", detail);
    case ErrorKind::InvalidMethod: return fmt::format("Invalid method: {}", detail);
    case ErrorKind::EventLoopClosed: return "the event loop has been closed";
    case ErrorKind::InvalidProxyUrl: return "Invalid proxy url";
    case ErrorKind::WindowNotFound: return "window not found";
    case ErrorKind::WebviewRuntimeNotInstalled:
      return "Could not find the webview runtime, make sure it is installed";
  }
  return "unknown runtime error";
}

}  // namespace kestu::runtime
