// The texts pages see for framework and runtime errors.
#include <gtest/gtest.h>

#include "kestu/error.hpp"

namespace kestu {
namespace {

// Pins the exact message of framework errors and runtime errors, together with the numeric order
// of both kind enums. The two large tables are indexed by enum value: row i must hold the kind
// whose value is i, so adding, removing or moving a kind means the same change in its table. Two
// smaller tests check that a wrapped runtime error can be read back and that a refused event name
// is quoted with escapes.
struct ErrorCase {
  Error error;
  std::string text;
};

TEST(ErrorText, EveryKindInDeclarationOrder) {
  // Some kinds put a fixed prefix before the detail, others such as Io, JoinError and BadMenuIcon
  // show the detail alone, and others have a fixed text with no detail. WindowNotFound exists in
  // both enums: wrapped as a runtime error it gains the "runtime error: " prefix, while the
  // framework's own kind does not.
  const std::vector<ErrorCase> cases = {
      {Error::runtime({runtime::ErrorKind::WindowNotFound, {}}), "runtime error: window not found"},
      {Error::of(ErrorKind::WindowLabelAlreadyExists, "main"), "a window with label `main` already exists"},
      {Error::of(ErrorKind::WebviewLabelAlreadyExists, "main"), "a webview with label `main` already exists"},
      {Error::of(ErrorKind::CannotReparentWebviewWindow), "cannot reparent when using a WebviewWindow"},
      {Error::of(ErrorKind::AssetNotFound, "/x.js"), "asset not found: /x.js"},
      {Error::of(ErrorKind::Json, "EOF while parsing"), "JSON error: EOF while parsing"},
      {Error::of(ErrorKind::Io, "No such file or directory"), "No such file or directory"},
      {Error::of(ErrorKind::InvalidIcon, "bad png"), "invalid icon: bad png"},
      {Error::invalid_args("greet", "name", "missing field"), "invalid args `name` for command `greet`: missing field"},
      {Error::of(ErrorKind::Setup, "boom"), "error encountered during setup hook: boom"},
      {Error::plugin_initialization("opener", "bad"), "failed to initialize plugin `opener`: bad"},
      {Error::of(ErrorKind::InvalidUrl, "relative URL without a base"), "invalid url: relative URL without a base"},
      {Error::of(ErrorKind::JoinError, "task cancelled"), "task cancelled"},
      {Error::of(ErrorKind::InvalidWebviewUrl, "x"), "invalid window url: x"},
      {Error::of(ErrorKind::GlobPattern, "unclosed"), "invalid glob pattern: unclosed"},
      {Error::of(ErrorKind::InvalidWindowHandle), "Unexpected `raw_window_handle` for the current platform"},
      {Error::of(ErrorKind::FailedToReceiveMessage), "failed to receive message"},
      {Error::of(ErrorKind::Menu, "no such item"), "menu error: no such item"},
      {Error::of(ErrorKind::BadMenuIcon, "icon too small"), "icon too small"},
      {Error::of(ErrorKind::NoParent), "path does not have a parent"},
      {Error::of(ErrorKind::NoExtension), "path does not have an extension"},
      {Error::of(ErrorKind::NoBasename), "path does not have a basename"},
      {Error::of(ErrorKind::CurrentDir, "gone"), "failed to read current dir: gone"},
      {Error::of(ErrorKind::UnknownPath), "unknown path"},
      {Error::of(ErrorKind::WindowNotFound), "window not found"},
      {Error::bad_resource_id(4294967295u), "The resource id 4294967295 is invalid."},
      {Error::other("anything at all"), "anything at all"},
      {Error::of(ErrorKind::WebviewNotFound), "webview not found"},
      {Error::of(ErrorKind::UnstableFeatureNotSupported), ""},  // checked below
      {Error::of(ErrorKind::CannotDeserializeScope, "expected a map"), "error deserializing scope: expected a map"},
      {Error::of(ErrorKind::RawHandleError, "unavailable"), "unavailable"},
      {Error::of(ErrorKind::Csprng, "EIO"), "unable to generate random bytes from the operating system: EIO"},
      {Error::of(ErrorKind::InvokeKey), "bad __KESTU_INVOKE_KEY__ value received in ipc message"},
      {Error::of(ErrorKind::IllegalEventName, "a b"),
       "only alphanumeric, '-', '/', ':', '_' permitted for event names: \"a b\""},
      {Error::of(ErrorKind::OneshotRecv), "channel closed"},
  };
  // The loop visits only the rows present, so this count is what catches a kind appended to the
  // enum without a row here.
  ASSERT_EQ(cases.size(), std::size_t(kErrorKindCount));
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    // A kind inserted in the middle shifts the value of every later one, so the first index that
    // fails shows where the table and the enum part.
    EXPECT_EQ(static_cast<std::size_t>(cases[i].error.kind()), i);
    // The wording for this kind is left open: the message only has to mention "unstable", and the
    // empty text in its row is never compared.
    if (cases[i].error.kind() == ErrorKind::UnstableFeatureNotSupported) {
      EXPECT_NE(cases[i].error.message().find("unstable"), std::string::npos) << cases[i].error.message();
    } else {
      EXPECT_EQ(cases[i].error.message(), cases[i].text);
    }
  }
}

TEST(ErrorText, RuntimeKindKeepsTheRuntimeError) {
  // The message is built in layers: "runtime error: " from the framework, "failed to create
  // webview: " from the runtime kind, then the detail "no display".
  const Error e = Error::runtime({runtime::ErrorKind::CreateWebview, "no display"});
  // This must stop the test on null, because the next line dereferences the pointer.
  ASSERT_NE(e.runtime_error(), nullptr);
  EXPECT_EQ(e.runtime_error()->kind, runtime::ErrorKind::CreateWebview);
  EXPECT_EQ(e.message(), "runtime error: failed to create webview: no display");
  // An error of another kind gives null, so the pointer has to be tested before use.
  EXPECT_EQ(Error::of(ErrorKind::Io, "x").runtime_error(), nullptr);
}

TEST(ErrorText, IllegalEventNameQuotesLikeADebugString) {
  const std::string prefix = "only alphanumeric, '-', '/', ':', '_' permitted for event names: ";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", R"("")"},
      {"say \"hi\"", R"("say \"hi\"")"},
      {"back\\slash", R"("back\\slash")"},
      {"tab\tnl\ncr\r", R"("tab\tnl\ncr\r")"},
      {std::string("nul\0x", 5), R"("nul\0x")"},
      {"esc\x1b", R"("esc\u{1b}")"},
      {"del\x7f", R"("del\u{7f}")"},
      {"it's", R"("it's")"},
      {"caf\xC3\xA9", "\"caf\xC3\xA9\""},
  };
  for (const auto& [name, quoted] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Error::of(ErrorKind::IllegalEventName, name).message(), prefix + quoted);
  }
}

TEST(RuntimeErrorText, EveryKind) {
  using K = runtime::ErrorKind;
  // With an empty detail the text ends without a colon, as for CreateWindow. Details are inserted
  // as they are: the newline in the InvalidHeaderValue row stays a newline, unlike in an illegal
  // event name, where it would be escaped.
  const std::vector<std::pair<runtime::Error, std::string>> cases = {
      {{K::CreateWebview, "cause"}, "failed to create webview: cause"},
      {{K::CreateWindow, {}}, "failed to create window"},
      {{K::InvalidWindowLabel, {}},
       "Window labels must only include alphanumeric characters, `-`, `/`, `:` and `_`."},
      {{K::FailedToSendMessage, {}}, "failed to send message to the webview"},
      {{K::FailedToReceiveMessage, {}}, "failed to receive message from webview"},
      {{K::Json, "trailing comma"}, "JSON error: trailing comma"},
      {{K::InvalidIcon, "cause"}, "invalid icon: cause"},
      {{K::FailedToGetMonitor, {}}, "failed to get monitor"},
      {{K::FailedToGetCursorPosition, {}}, "failed to get cursor position"},
      {{K::InvalidHeaderName, "a b"}, "Invalid header name: a b"},
      {{K::InvalidHeaderValue, "\n"}, "Invalid header value: \n"},
      {{K::InvalidStatusCode, "1000"}, "Invalid status code: 1000"},
      {{K::InvalidMethod, "G T"}, "Invalid method: G T"},
      {{K::EventLoopClosed, {}}, "the event loop has been closed"},
      {{K::InvalidProxyUrl, {}}, "Invalid proxy url"},
      {{K::WindowNotFound, {}}, "window not found"},
      {{K::WebviewRuntimeNotInstalled, {}}, "Could not find the webview runtime, make sure it is installed"},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    // Ties each row to its enum value, so reordering the runtime kinds fails here even when the
    // texts still match.
    EXPECT_EQ(static_cast<std::size_t>(cases[i].first.kind), i);
    EXPECT_EQ(cases[i].first.message(), cases[i].second);
  }
}

}  // namespace
}  // namespace kestu
