#pragma once
// The framework's error enumeration. Every fallible operation above the runtime returns it,
// and pages see its text. The texts are produced in one place, Error::message().
#include <cstdint>
#include <expected>
#include <string>
#include <type_traits>
#include <utility>

#include "kestu/desktop/error.hpp"

namespace kestu {

enum class ErrorKind : std::uint8_t {
  Runtime,
  WindowLabelAlreadyExists,
  WebviewLabelAlreadyExists,
  CannotReparentWebviewWindow,
  AssetNotFound,
  Json,
  Io,
  InvalidIcon,
  InvalidArgs,
  Setup,
  PluginInitialization,
  InvalidUrl,
  JoinError,
  InvalidWebviewUrl,
  GlobPattern,
  InvalidWindowHandle,
  FailedToReceiveMessage,
  Menu,
  BadMenuIcon,
  NoParent,
  NoExtension,
  NoBasename,
  CurrentDir,
  UnknownPath,
  WindowNotFound,
  BadResourceId,
  Other,
  WebviewNotFound,
  UnstableFeatureNotSupported,
  CannotDeserializeScope,
  RawHandleError,
  Csprng,
  InvokeKey,
  IllegalEventName,
  OneshotRecv,
};

inline constexpr int kErrorKindCount = 35;

class Error {
 public:
  // Kinds without a value, or whose value is one text (the wrapped error's description).
  static Error of(ErrorKind kind, std::string value = {}) { return Error(kind, std::move(value)); }
  // Wraps a runtime error, kept whole for runtime_error(); the text reads "runtime error: ...".
  static Error runtime(runtime::Error e) {
    Error out(ErrorKind::Runtime, e.message());
    out.runtime_ = std::move(e);
    return out;
  }
  // "invalid args `<arg>` for command `<command>`: <reason>".
  static Error invalid_args(std::string command, std::string arg, std::string json_error) {
    Error out(ErrorKind::InvalidArgs, std::move(arg));
    out.second_ = std::move(command);
    out.third_ = std::move(json_error);
    return out;
  }
  // "failed to initialize plugin `<plugin>`: <error>".
  static Error plugin_initialization(std::string plugin, std::string error) {
    Error out(ErrorKind::PluginInitialization, std::move(plugin));
    out.second_ = std::move(error);
    return out;
  }
  // "The resource id <rid> is invalid."; other(text) has the text alone.
  static Error bad_resource_id(std::uint32_t rid) { return Error(ErrorKind::BadResourceId, std::to_string(rid)); }
  static Error other(std::string text) { return Error(ErrorKind::Other, std::move(text)); }

  // What to branch on; the texts are for people and pages.
  [[nodiscard]] ErrorKind kind() const { return kind_; }
  // The first value: a label, path, name or the wrapped error's text, depending on the kind.
  [[nodiscard]] const std::string& value() const { return value_; }
  // Present only for ErrorKind::Runtime.
  [[nodiscard]] const runtime::Error* runtime_error() const { return kind_ == ErrorKind::Runtime ? &runtime_ : nullptr; }

  // The text a page receives: the kind's fixed wording with its values.
  [[nodiscard]] std::string message() const;

  friend bool operator==(const Error& a, const Error& b) {
    return a.kind_ == b.kind_ && a.value_ == b.value_ && a.second_ == b.second_ && a.third_ == b.third_;
  }

 private:
  Error(ErrorKind kind, std::string value) : kind_(kind), value_(std::move(value)) {}

  ErrorKind kind_;
  std::string value_;
  std::string second_;
  std::string third_;
  runtime::Error runtime_{runtime::ErrorKind::FailedToSendMessage, {}};
};

template <class T = void>
using Result = std::expected<T, Error>;

// The failed result of a framework operation, from a kind and its value or from an error made already.
inline std::unexpected<Error> fail(ErrorKind kind, std::string value = {}) {
  return std::unexpected(Error::of(kind, std::move(value)));
}
inline std::unexpected<Error> fail(Error e) { return std::unexpected(std::move(e)); }

// A runtime result as a framework result: runtime errors become ErrorKind::Runtime.
template <class T>
Result<T> from_runtime(runtime::Result<T> r) {
  if (!r) return std::unexpected(Error::runtime(std::move(r.error())));
  if constexpr (std::is_void_v<T>) return {};
  else return std::move(*r);
}

// A text quoted the way a debug print shows it: in double quotes, with quotes, backslashes
// and control characters escaped.
std::string debug_quote(std::string_view text);

}  // namespace kestu
