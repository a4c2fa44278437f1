// Both IPC entry points as the web-view layer calls them, over the stand-in runtime.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "core/app/builder.hpp"
#include "core/dispatch/command.hpp"
#include "core/dispatch/ipc_handlers.hpp"
#include "support.hpp"

namespace {

using kestu::command;
using kestu::CommandSet;
using kestu::HttpRequest;
using kestu::HttpResponse;
using kestu::testing::kKey;
using kestu::testing::TestApp;

// Drives the custom-scheme handler and the post-message handler against a TestApp and checks what
// the page would receive. Each test first installs the IPC hooks, the channel plugin and an echo
// command called answer, because requests are routed through the manager they are placed on.
// Scheme requests come back as an HTTP response caught by a sink, while posted messages come back
// as scripts kept by the recorder. Large posted answers take a detour through the app's queue,
// from which a channel fetch collects them.
void install(TestApp& app) {
  kestu::install_ipc_handlers(*app.manager);
  app.manager->plugins.register_plugin(kestu::channel_plugin());
  CommandSet set;
  set.add(command("answer").arg<nlohmann::json>("value").sync([](nlohmann::json v) { return v; }));
  app.manager->invoke_handler = std::move(set).handler();
}

// The sink writes to a local by reference, so this suits only requests that are answered before
// the handler returns. An empty result means that no response was delivered.
std::optional<HttpResponse> scheme_call(TestApp& app, const std::string& label, HttpRequest request) {
  std::optional<HttpResponse> out;
  auto handler = app.manager->ipc_scheme_handler(app.app());
  handler(label, std::move(request),
          kestu::UriSchemeResponder::with_sink([&out](std::optional<HttpResponse> r) { out = std::move(r); }));
  return out;
}

// Names are compared with case and the first match wins. The marker for a missing header keeps it
// distinct from one with an empty value.
std::string header(const HttpResponse& r, std::string_view name) {
  for (const auto& [k, v] : r.headers)
    if (k == name) return v;
  return "<absent>";
}

// Builds what a local page would send: callback ids 1 and 2 and the invoke key travel as headers,
// and the command name is the path. Passing another key is the way to test a refusal.
HttpRequest post(std::string path, std::string body, std::string key = kKey) {
  return HttpRequest{"POST",
                     "ipc://localhost/" + path,
                     {{"Content-Type", "application/json"},
                      {"Origin", "kestu://localhost"},
                      {"Kestu-Callback", "1"},
                      {"Kestu-Error", "2"},
                      {"Kestu-Invoke-Key", std::move(key)}},
                     {body.begin(), body.end()}};
}

TEST(SchemeHandler, AnswersThroughTheResponderWithTheWebviewOfTheLabel) {
  TestApp app;
  install(app);
  auto ok = scheme_call(app, "main", post("answer", R"({"value":[1,2]})"));
  ASSERT_TRUE(ok && ok->status == 200);
  EXPECT_EQ(header(*ok, "Kestu-Response"), "ok");
  EXPECT_EQ(std::string(ok->body.begin(), ok->body.end()), "[1,2]");

  // The %20 in the path is decoded before the lookup, so the error names the command with a space.
  // The body is a JSON string, hence the quotes in the expected text.
  auto missing = scheme_call(app, "main", post("nothing%20here", "{}"));
  ASSERT_TRUE(missing);
  EXPECT_EQ(header(*missing, "Kestu-Response"), "error");
  EXPECT_EQ(std::string(missing->body.begin(), missing->body.end()), R"("Command nothing here not found")");

  // An unknown label fails before any command runs, so the answer is status 500 with plain text,
  // without JSON quotes.
  auto gone = scheme_call(app, "elsewhere", post("answer", R"({"value":1})"));
  ASSERT_TRUE(gone);
  EXPECT_EQ(gone->status, 500);
  EXPECT_EQ(std::string(gone->body.begin(), gone->body.end()), "failed to acquire webview reference");
}

TEST(SchemeHandler, WrongInvokeKeyIsNeverAnswered) {
  TestApp app;
  install(app);
  testing::internal::CaptureStderr();
  auto answer = scheme_call(app, "main", post("answer", R"({"value":1})", "not-the-key-at-all!!"));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(answer.has_value());  // released unanswered: the sink saw no response
  EXPECT_NE(err.find("__KESTU_INVOKE_KEY__"), std::string::npos);
  // The diagnostic may name the key's field but must not print the expected key itself.
  EXPECT_EQ(err.find(kKey), std::string::npos);
}

void post_message(TestApp& app, const nlohmann::json& message, const std::string& url = "kestu://localhost/") {
  auto handler = app.manager->ipc_message_handler(app.app());
  handler(kestu::runtime::IpcMessage{0, 0, "main", url, message.dump()});
}

// Ids 11 and 12 differ so that the recorded script shows whether the success or the error callback
// was run.
nlohmann::json message(const std::string& cmd, nlohmann::json payload, bool blocked = false) {
  return {{"cmd", cmd},
          {"callback", 11},
          {"error", 12},
          {"payload", std::move(payload)},
          {"options", {{"customProtocolIpcBlocked", blocked}}},
          {"__KESTU_INVOKE_KEY__", kKey}};
}

TEST(PostMessageHandler, SmallValuesAreEvaluatedAndLargeOnesParked) {
  TestApp app;
  install(app);
  const std::string big(9000, 'x');
  post_message(app, message("answer", {{"value", 42}}));
  post_message(app, message("answer", {{"value", nlohmann::json::object()}}));
  // The inner braces make a one-element array, so the answer is over 9000 characters long and is
  // parked, with a fetch script sent in its place.
  post_message(app, message("answer", {{"value", {big}}}));
  post_message(app, message("answer", {{"value", {big}}}, true));
  post_message(app, message("missing", nlohmann::json::object()));

  const auto scripts = app.recorder->scripts();
  ASSERT_EQ(scripts.size(), 5U);
  EXPECT_EQ(scripts[0], "window.__KESTU_INTERNALS__.runCallback(11, 42)");
  EXPECT_EQ(scripts[1], "window.__KESTU_INTERNALS__.runCallback(11, {})");
  // Only the third message left a value behind: the small ones and the blocked one were written
  // straight into their scripts, and nothing has fetched the parked one yet.
  EXPECT_EQ(app.queue().size(), 1U);
  EXPECT_TRUE(scripts[2].starts_with("window.__KESTU_INTERNALS__.invoke('plugin:__KESTU_CHANNEL__|fetch', null,"))
      << scripts[2];
  // Blocked pages cannot fetch, so the value is written into the script whatever its size.
  EXPECT_TRUE(scripts[3].starts_with("window.__KESTU_INTERNALS__.runCallback(11, [\"xxx")) << scripts[3].substr(0, 80);
  EXPECT_EQ(scripts[4], R"(window.__KESTU_INTERNALS__.runCallback(12, "Command missing not found"))");
}

TEST(PostMessageHandler, ChannelFetchAnswersDirectlyAndOnlyOnce) {
  TestApp app;
  install(app);
  const std::uint32_t id = app.queue().park(kestu::ipc::InvokeResponseBody::json(R"({"big":true})"));
  auto fetch = message("plugin:__KESTU_CHANNEL__|fetch", nullptr);
  // The id returned by park goes back as header text, which is how the fetch finds its value.
  fetch["options"]["headers"] = {{"Kestu-Channel-Id", std::to_string(id)}};
  post_message(app, fetch, "https://remote.example.com/chat.html");
  // The first fetch took the value out of the queue, so repeating the same message runs the error
  // callback, 12, instead.
  post_message(app, fetch, "https://remote.example.com/chat.html");
  const auto scripts = app.recorder->scripts();
  ASSERT_EQ(scripts.size(), 2U);
  EXPECT_EQ(scripts[0], R"(window.__KESTU_INTERNALS__.runCallback(11, {"big":true}))");
  EXPECT_EQ(scripts[1], R"(window.__KESTU_INTERNALS__.runCallback(12, "data not found"))");
}

}  // namespace
