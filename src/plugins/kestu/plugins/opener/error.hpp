#pragma once
// The opener's errors, as pages see them: one text per kind, made in Error::message().
#include <cstdint>
#include <expected>
#include <optional>
#include <string>

namespace kestu::opener {

enum class ErrorKind : std::uint8_t {
  UrlNotAllowed,
  PathNotAllowed,
  UnknownProgram,
  Unsupported,
  NoParent,
  FileUrl,
  // An I/O, JSON, D-Bus or framework error whose own text is the message.
  Wrapped,
};

class Error {
 public:
  static Error url_not_allowed(std::string url, std::optional<std::string> with) {
    return Error(ErrorKind::UrlNotAllowed, std::move(url), std::move(with));
  }
  static Error path_not_allowed(std::string path, std::optional<std::string> with) {
    return Error(ErrorKind::PathNotAllowed, std::move(path), std::move(with));
  }
  static Error of(ErrorKind kind, std::string value = {}) { return Error(kind, std::move(value), std::nullopt); }
  static Error wrapped(std::string text) { return Error(ErrorKind::Wrapped, std::move(text), std::nullopt); }
  // The operating system's text for the error number, with the number.
  static Error io(int error_number);

  [[nodiscard]] ErrorKind kind() const { return kind_; }
  [[nodiscard]] std::string message() const;

 private:
  Error(ErrorKind kind, std::string value, std::optional<std::string> with)
      : kind_(kind), value_(std::move(value)), with_(std::move(with)) {}

  ErrorKind kind_;
  std::string value_;
  std::optional<std::string> with_;
};

template <class T = void>
using Result = std::expected<T, Error>;

inline std::unexpected<Error> fail(Error e) { return std::unexpected(std::move(e)); }

}  // namespace kestu::opener
