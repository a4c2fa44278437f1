#include "kestu/error.hpp"

#include <fmt/format.h>

namespace kestu {

std::string Error::message() const {
  switch (kind_) {
    case ErrorKind::Runtime: return fmt::format("runtime error: {}", value_);
    case ErrorKind::WindowLabelAlreadyExists: return fmt::format("a window with label `{}` already exists", value_);
    case ErrorKind::WebviewLabelAlreadyExists: return fmt::format("a webview with label `{}` already exists", value_);
    case ErrorKind::CannotReparentWebviewWindow: return "cannot reparent when using a WebviewWindow";
    case ErrorKind::AssetNotFound: return fmt::format("asset not found: {}", value_);
    case ErrorKind::Json: return fmt::format("JSON error: {}", value_);
    case ErrorKind::Io: return value_;
    case ErrorKind::InvalidIcon: return fmt::format("invalid icon: {}", value_);
    case ErrorKind::InvalidArgs: return fmt::format("invalid args `{}` for command `{}`: {}", value_, second_, third_);
    case ErrorKind::Setup: return fmt::format("error encountered during setup hook: {}", value_);
    case ErrorKind::PluginInitialization: return fmt::format("failed to initialize plugin `{}`: {}", value_, second_);
    case ErrorKind::InvalidUrl: return fmt::format("invalid url: {}", value_);
    case ErrorKind::JoinError: return value_;
    case ErrorKind::InvalidWebviewUrl: return fmt::format("invalid window url: {}", value_);
    case ErrorKind::GlobPattern: return fmt::format("invalid glob pattern: {}", value_);
    case ErrorKind::InvalidWindowHandle: return "Unexpected `raw_window_handle` for the current platform";
    case ErrorKind::FailedToReceiveMessage: return "failed to receive message";
    case ErrorKind::Menu: return fmt::format("menu error: {}", value_);
    case ErrorKind::BadMenuIcon: return value_;
    case ErrorKind::NoParent: return "path does not have a parent";
    case ErrorKind::NoExtension: return "path does not have an extension";
    case ErrorKind::NoBasename: return "path does not have a basename";
    case ErrorKind::CurrentDir: return fmt::format("failed to read current dir: {}", value_);
    case ErrorKind::UnknownPath: return "unknown path";
    case ErrorKind::WindowNotFound: return "window not found";
    case ErrorKind::BadResourceId: return fmt::format("The resource id {} is invalid.", value_);
    case ErrorKind::Other: return value_;
    case ErrorKind::WebviewNotFound: return "webview not found";
    case ErrorKind::UnstableFeatureNotSupported:
      return "This feature requires the `unstable` build flag of Kestu.";
    case ErrorKind::CannotDeserializeScope: return fmt::format("error deserializing scope: {}", value_);
    case ErrorKind::RawHandleError: return value_;
    case ErrorKind::Csprng: return fmt::format("unable to generate random bytes from the operating system: {}", value_);
    case ErrorKind::InvokeKey: return "bad __KESTU_INVOKE_KEY__ value received in ipc message";
    case ErrorKind::IllegalEventName:
      return fmt::format("only alphanumeric, '-', '/', ':', '_' permitted for event names: {}", debug_quote(value_));
    case ErrorKind::OneshotRecv: return "channel closed";
  }
  return "unknown error";
}

std::string debug_quote(std::string_view text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\0': out += "\\0"; break;
      default:
        if (c < 0x20 || c == 0x7f) out += fmt::format("\\u{{{:x}}}", c);
        else out += static_cast<char>(c);
    }
  }
  out += '"';
  return out;
}

}  // namespace kestu
