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

  [[nodiscard]] std::string message() const;
  friend bool operator==(const Error&, const Error&) = default;
};

template <class T = void>
using Result = std::expected<T, Error>;

inline std::unexpected<Error> fail(ErrorKind kind, std::string detail = {}) {
  return std::unexpected(Error{kind, std::move(detail)});
}

}  // namespace kestu::runtime
