/*
 * Builds the text of the opener's errors: io() renders a system error number at once and stores it
 * as a Wrapped text, while the kinds with a wording of their own are put together from the stored
 * value in message().
 */
#include "kestu/plugins/opener/error.hpp"

#include <cstring>

#include <fmt/format.h>

namespace kestu::opener {

Error Error::io(int error_number) {
  // strerror_r's GNU form may answer with a static text instead of filling the buffer.
  char buffer[256];
  const char* text = strerror_r(error_number, buffer, sizeof buffer);
  // For ENOENT on Linux, in the C locale: "No such file or directory (os error 2)".
  return wrapped(fmt::format("{} (os error {})", text, error_number));
}

std::string Error::message() const {
  const std::string with = with_ ? fmt::format(" with {}", *with_) : std::string();
  switch (kind_) {
    case ErrorKind::UrlNotAllowed: return fmt::format("Not allowed to open url {}{}", value_, with);
    case ErrorKind::PathNotAllowed: return fmt::format("Not allowed to open path {}{}", value_, with);
    case ErrorKind::UnknownProgram: return fmt::format("unknown program {}", value_);
    case ErrorKind::Unsupported: return "API not supported on the current platform";
    case ErrorKind::NoParent: return fmt::format("Path doesn't have a parent: {}", value_);
    case ErrorKind::FileUrl: return "Failed to convert path to file:// url";
    case ErrorKind::Wrapped: return value_;
  }
  // Reached only if kind_ holds a number outside the enumerators.
  return value_;
}

}  // namespace kestu::opener
