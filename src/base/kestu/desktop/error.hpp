#pragma once
// Errors of the window runtime: what the dispatcher, window and web-view creation report.
#include <cstdint>
#include <expected>
#include <string>

namespace kestu::runtime {

enum class ErrorKind : std::uint8_t {
  CreateWebview,
  CreateWindow,
  InvalidWindowLabel,
  FailedToSendMessage,
  FailedToReceiveMessage,
  Json,
  InvalidIcon,
  FailedToGetMonitor,
  FailedToGetCursorPosition,
  InvalidHeaderName,
  InvalidHeaderValue,
  InvalidStatusCode,
  InvalidMethod,
  EventLoopClosed,
  InvalidProxyUrl,
  WindowNotFound,
  WebviewRuntimeNotInstalled,
};

struct Error {
  ErrorKind kind;
  // The wrapped cause or offending value, for the kinds whose text carries one.
  std::string detail;

  // The fixed text of the kind, with the detail where the kind carries one.
  [[nodiscard]] std::string message() const;
  friend bool operator==(const Error&, const Error&) = default;
};

template <class T = void>
using Result = std::expected<T, Error>;

// The failed result of a runtime operation, ready to return.
inline std::unexpected<Error> fail(ErrorKind kind, std::string detail = {}) {
  return std::unexpected(Error{kind, std::move(detail)});
}

}  // namespace kestu::runtime
