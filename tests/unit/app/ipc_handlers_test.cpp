// Both IPC entry points as the web-view layer calls them, over the stand-in runtime.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <future>
#include <stdexcept>

#include "kestu/app/builder.hpp"
#include "kestu/plugins/plugin_builder.hpp"
#include "kestu/dispatch/command.hpp"
#include "kestu/app/ipc_handlers.hpp"
#include "support/dispatch_app.hpp"

namespace {

using kestu::command;
using kestu::CommandSet;
using kestu::HttpRequest;
using kestu::HttpResponse;
using kestu::testing::kKey;
using kestu::testing::DispatchApp;

// Drives the two ways a page can call a command: the custom scheme handler, which answers through
// a responder, and the post-message handler, which answers by evaluating a script in the web view.
// install puts both on the manager, along with the channel plugin and an "answer" command that
// echoes its value. scheme_call returns the response itself, while the effects of post_message are
// read from app.recorder. Large post-message answers wait in app.queue() until the page fetches
// them by id. The later tests send throwing handlers and foreign web views through the same paths.
void install(DispatchApp& app) {
  kestu::install_ipc_handlers(*app.manager);
  app.manager->plugins.register_plugin(kestu::channel_plugin());
  CommandSet set;
  set.add(command("answer").arg<nlohmann::json>("value").sync([](nlohmann::json v) { return v; }));
  app.manager->invoke_handler = std::move(set).handler();
}

// The sink writes to a local variable, so this suits only calls that are answered before the
// handler returns; commands answered from a worker need the promise used further down. An empty
// result means that no response was delivered.
std::optional<HttpResponse> scheme_call(DispatchApp& app, const std::string& label, HttpRequest request) {
  std::optional<HttpResponse> out;
  auto handler = app.manager->ipc_scheme_handler(app.app());
  handler(label, std::move(request),
          kestu::UriSchemeResponder::with_sink([&out](std::optional<HttpResponse> r) { out = std::move(r); }));
  return out;
}

// Names are compared exactly, including case, and the first match wins. The marker for a missing
// header lets a test compare against absence directly.
std::string header(const HttpResponse& r, std::string_view name) {
  for (const auto& [k, v] : r.headers)
    if (k == name) return v;
  return "<absent>";
}

// The path goes into the URL as it is, so the caller must percent-encode it. The body is taken as
// raw text, which allows input that would be awkward to build as a JSON value.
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
  DispatchApp app;
  install(app);
  auto ok = scheme_call(app, "main", post("answer", R"({"value":[1,2]})"));
  ASSERT_TRUE(ok && ok->status == 200);
  EXPECT_EQ(header(*ok, "Kestu-Response"), "ok");
  EXPECT_EQ(std::string(ok->body.begin(), ok->body.end()), "[1,2]");

  // The escaped space must be decoded before the lookup, since the error names the command as
  // "nothing here".
  auto missing = scheme_call(app, "main", post("nothing%20here", "{}"));
  ASSERT_TRUE(missing);
  EXPECT_EQ(header(*missing, "Kestu-Response"), "error");
  EXPECT_EQ(std::string(missing->body.begin(), missing->body.end()), R"("Command nothing here not found")");

  // No web view has this label, so the call fails before any command runs. The body is plain text
  // here, not a quoted JSON string as in command errors.
  auto gone = scheme_call(app, "elsewhere", post("answer", R"({"value":1})"));
  ASSERT_TRUE(gone);
  EXPECT_EQ(gone->status, 500);
  EXPECT_EQ(std::string(gone->body.begin(), gone->body.end()), "failed to acquire webview reference");
}

TEST(SchemeHandler, WrongInvokeKeyIsNeverAnswered) {
  DispatchApp app;
  install(app);
  testing::internal::CaptureStderr();
  auto answer = scheme_call(app, "main", post("answer", R"({"value":1})", "not-the-key-at-all!!"));
  const std::string err = testing::internal::GetCapturedStderr();
  // Finished, so WebKit lets the request go, but with nothing the page settles or resends.
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->status, kestu::ipc::kUnansweredStatus);
  EXPECT_EQ(header(*answer, "Kestu-Response"), "<absent>");
  EXPECT_NE(err.find("__KESTU_INVOKE_KEY__"), std::string::npos);
  // The log has to name the field that was wrong without printing the key that would have been
  // accepted.
  EXPECT_EQ(err.find(kKey), std::string::npos);
}

// Returns nothing, because the answer arrives as a script on app.recorder. The default URL is the
// application's own page; tests pass another one to act as a remote page.
void post_message(DispatchApp& app, const nlohmann::json& message, const std::string& url = "kestu://localhost/",
                  const std::string& label = "main") {
  auto handler = app.manager->ipc_message_handler(app.app());
  handler(kestu::runtime::IpcMessage{0, 0, label, url, message.dump()});
}

// The two ids differ so that the evaluated script shows the outcome: 11 means the call succeeded,
// 12 that it was rejected.
nlohmann::json message(const std::string& cmd, nlohmann::json payload, bool blocked = false) {
  return {{"cmd", cmd},
          {"callback", 11},
          {"error", 12},
          {"payload", std::move(payload)},
          {"options", {{"customProtocolIpcBlocked", blocked}}},
          {"__KESTU_INVOKE_KEY__", kKey}};
}

TEST(PostMessageHandler, SmallValuesAreEvaluatedAndLargeOnesParked) {
  DispatchApp app;
  install(app);
  // Inside a one-element array this serialises to 9004 characters, which is over the size that is
  // still written into the script.
  const std::string big(9000, 'x');
  post_message(app, message("answer", {{"value", 42}}));
  post_message(app, message("answer", {{"value", nlohmann::json::object()}}));
  post_message(app, message("answer", {{"value", {big}}}));
  post_message(app, message("answer", {{"value", {big}}}, true));
  post_message(app, message("missing", nlohmann::json::object()));

  const auto scripts = app.recorder->scripts();
  ASSERT_EQ(scripts.size(), 5U);
  EXPECT_EQ(scripts[0], "window.__KESTU_INTERNALS__.runCallback(11, 42)");
  EXPECT_EQ(scripts[1], "window.__KESTU_INTERNALS__.runCallback(11, {})");
  // Of the five calls only the third is parked: the first two are small, the fourth is marked as
  // blocked and the fifth is an error.
  EXPECT_EQ(app.queue().size(), 1U);
  EXPECT_TRUE(scripts[2].starts_with("((k) => k.invoke('plugin:__KESTU_CHANNEL__|fetch', null,"))
      << scripts[2];
  // Blocked pages cannot fetch, so the value is written into the script whatever its size.
  EXPECT_TRUE(scripts[3].starts_with("window.__KESTU_INTERNALS__.runCallback(11, [\"xxx")) << scripts[3].substr(0, 80);
  EXPECT_EQ(scripts[4], R"(window.__KESTU_INTERNALS__.runCallback(12, "Command missing not found"))");
}

// A value nested far past the limit (far enough to run a thread out of stack if it were
// copied) is refused as an argument on both transports, and the call is answered.
TEST(IpcHandlers, DeeplyNestedArgumentsAreRefusedOnBothTransports) {
  DispatchApp app;
  install(app);
  const std::size_t depth = 100000;
  // Gives 100000 opening brackets followed by as many closing ones. It stays text throughout,
  // since nlohmann's dump recurses once per level.
  const std::string value = std::string(depth, '[') + std::string(depth, ']');
  // Built from the same error function and depth constant as the real answer, so the expectation
  // follows a changed limit.
  const std::string refused = kestu::Error::invalid_args(
      "answer", "value",
      fmt::format("invalid value: arrays and objects nested deeper than {} levels", kestu::ipc::kMaxJsonDepth))
                                  .message();

  auto answer = scheme_call(app, "main", post("answer", R"({"value":)" + value + "}"));
  ASSERT_TRUE(answer);
  EXPECT_EQ(header(*answer, "Kestu-Response"), "error");
  EXPECT_EQ(std::string(answer->body.begin(), answer->body.end()), nlohmann::json(refused).dump());

  // Calls the handler directly because post_message takes a JSON value and would have to dump it.
  auto handler = app.manager->ipc_message_handler(app.app());
  handler(kestu::runtime::IpcMessage{0, 0, "main", "kestu://localhost/",
                                     R"({"cmd":"answer","callback":11,"error":12,"payload":{"value":)" + value +
                                         R"(},"__KESTU_INVOKE_KEY__":")" + kKey + R"("})"});
  const auto scripts = app.recorder->scripts();
  ASSERT_EQ(scripts.size(), 1U);
  EXPECT_EQ(scripts[0], "window.__KESTU_INTERNALS__.runCallback(12, " + nlohmann::json(refused).dump() + ")");
}

TEST(PostMessageHandler, ChannelFetchAnswersDirectlyAndOnlyOnce) {
  DispatchApp app;
  install(app);
  // Parked by hand, so the test knows the id without reading it from a script.
  const std::uint32_t id = app.queue().park(kestu::ipc::InvokeResponseBody::json(R"({"big":true})"), {});
  auto fetch = message("plugin:__KESTU_CHANNEL__|fetch", nullptr);
  fetch["options"]["headers"] = {{"Kestu-Channel-Id", std::to_string(id)}};
  // Sent twice from a remote page: the first fetch takes the value out of the queue, so the second
  // finds nothing. The value goes straight into the script and is not parked again.
  post_message(app, fetch, "https://remote.example.com/chat.html");
  post_message(app, fetch, "https://remote.example.com/chat.html");
  const auto scripts = app.recorder->scripts();
  ASSERT_EQ(scripts.size(), 2U);
  EXPECT_EQ(scripts[0], R"(window.__KESTU_INTERNALS__.runCallback(11, {"big":true}))");
  EXPECT_EQ(scripts[1], R"(window.__KESTU_INTERNALS__.runCallback(12, "data not found"))");
}

// Handlers that throw, sync or async, application or plugin: the call is answered with the
// exception's text on both paths, and the application carries on.
struct Thrower {
  const char* command;
  // The text the page should receive, without JSON quoting; the tests add that with dump.
  const char* answer;
};
const Thrower kThrowers[] = {
    {"throw_sync", "sync went wrong"},
    {"throw_async", "async went wrong"},
    {"plugin:thrower|boom", "unknown exception"},
    // An answer given before the throw is the one the page keeps.
    {"answer_then_throw", "answered first"},
};

// Replaces the handler that install set, so "answer" is no longer available here. Between them the
// commands throw from a sync handler, an async handler, a plugin, and a handler that has already
// answered.
void install_throwers(DispatchApp& app) {
  install(app);
  CommandSet set;
  set.add(command("throw_sync").sync([]() -> int { throw std::runtime_error("sync went wrong"); }));
  set.add(command("throw_async").async([]() -> int { throw std::logic_error("async went wrong"); }));
  app.manager->invoke_handler = std::move(set).handler();
  // Moved out first because the wrapper assigned next overwrites this field; the wrapper then owns
  // the old handler and passes every other command on to it.
  auto previous = std::move(app.manager->invoke_handler);
  app.manager->invoke_handler = [previous = std::move(previous)](kestu::Invoke& invoke) {
    if (invoke.message.command != "answer_then_throw") return previous(invoke);
    (void)invoke.resolver.reject("answered first");
    // Thrown once the call is already settled, so this text must not reach the page as a second
    // answer.
    throw std::runtime_error("after the answer");
  };
  // Throws an int, which has no what() to report; the page gets "unknown exception" instead.
  app.manager->plugins.register_plugin(std::move(*kestu::PluginBuilder("thrower")
                                                      .invoke_handler([](kestu::Invoke&) -> bool { throw 7; })
                                                      .try_build()));
}

// Lists the plugin command alone, allowed for local pages under "main". The application's own
// commands reach their handlers without an entry.
kestu::ResolvedTable thrower_table() {
  kestu::ResolvedTable t;
  t.allowed_commands["plugin:thrower|boom"].push_back(
      std::move(*kestu::ResolvedCommand::make(kestu::ExecutionContext::local(), {"main"}, {})));
  return t;
}

TEST(ThrowingHandlers, AnswerWithTheExceptionTextOverTheScheme) {
  for (const auto& c : kThrowers) {
    DispatchApp app(thrower_table());
    install_throwers(app);
    // The async command may answer after the handler has returned, so the sink shares ownership of
    // the promise instead of referring to a local. A second answer would make set_value throw.
    auto answered = std::make_shared<std::promise<std::optional<HttpResponse>>>();
    auto future = answered->get_future();
    testing::internal::CaptureStderr();
    auto handler = app.manager->ipc_scheme_handler(app.app());
    handler("main", post(c.command, "{}"),
            kestu::UriSchemeResponder::with_sink(
                [answered](std::optional<HttpResponse> r) { answered->set_value(std::move(r)); }));
    // Blocks until the answer arrives. The log is read only after that, so the exception has to be
    // logged before the call is answered.
    auto response = future.get();
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(response) << c.command;
    EXPECT_EQ(header(*response, "Kestu-Response"), "error") << c.command;
    EXPECT_EQ(std::string(response->body.begin(), response->body.end()), nlohmann::json(c.answer).dump())
        << c.command;
    // Left out because its exception says "after the answer", which is not the text in the table.
    if (std::string_view(c.command) != "answer_then_throw") {
      // The log says what was thrown; a value that is no std::exception has no text of its own.
      const std::string logged = c.answer == std::string_view("unknown exception") ? "unknown type" : c.answer;
      EXPECT_NE(log.find(logged), std::string::npos) << log;
    }
  }
}

TEST(ThrowingHandlers, AnswerWithTheExceptionTextOverPostMessage) {
  DispatchApp app(thrower_table());
  install_throwers(app);
  testing::internal::CaptureStderr();
  for (const auto& c : kThrowers) post_message(app, message(c.command, nlohmann::json::object()));
  // Waits for one script per command, since the async one may still be running when the loop ends.
  auto scripts = app.recorder->wait_for_scripts(std::size(kThrowers));
  (void)testing::internal::GetCapturedStderr();
  std::vector<std::string> expected;
  for (const auto& c : kThrowers)
    expected.push_back(fmt::format("window.__KESTU_INTERNALS__.runCallback(12, {})", nlohmann::json(c.answer).dump()));
  // The async answer comes from a worker, so its place among the others is not fixed.
  std::sort(scripts.begin(), scripts.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(scripts, expected);
}

// A large answer parked for one web view cannot be taken by a page in another, however it
// guesses the id: that fetch answers as for an unknown id, and the owner still gets the value.
TEST(PostMessageHandler, ParkedAnswersBelongToTheirWebview) {
  DispatchApp app;
  install(app);
  // The second web view shares the recorder, so the scripts of both end up in one list in the
  // order they were evaluated.
  app.manager->webviews.insert(
      kestu::Webview("other", "other", kestu::runtime::DesktopWebviewDispatcher(1, 1, app.recorder)));
  const std::string big(9000, 'x');
  post_message(app, message("answer", {{"value", {big}}}));
  auto scripts = app.recorder->scripts();
  ASSERT_EQ(scripts.size(), 1U);
  const auto at = scripts[0].find("'Kestu-Channel-Id': '");
  ASSERT_NE(at, std::string::npos) << scripts[0];
  // The searched text is 21 characters long, so the id starts at + 21 and runs up to the next
  // quote.
  const std::string id = scripts[0].substr(at + 21, scripts[0].find('\'', at + 21) - at - 21);

  auto fetch = message("plugin:__KESTU_CHANNEL__|fetch", nullptr);
  fetch["options"]["headers"] = {{"Kestu-Channel-Id", id}};
  post_message(app, fetch, "https://remote.example.com/chat.html", "other");
  // The same attempt over the scheme, where %3A and %7C stand for the colon and the bar in the
  // command name.
  auto stolen = scheme_call(app, "other", [&] {
    auto r = post("plugin%3A__KESTU_CHANNEL__%7Cfetch", "{}");
    r.headers.emplace_back("Kestu-Channel-Id", id);
    return r;
  }());
  // The owner asks last, which shows that the two refused fetches did not use up the parked value.
  post_message(app, fetch);

  scripts = app.recorder->scripts();
  // The parked script, the refusal for "other" and the owner's value. The scheme call adds none,
  // because it answers through its responder.
  ASSERT_EQ(scripts.size(), 3U);
  EXPECT_EQ(scripts[1], R"(window.__KESTU_INTERNALS__.runCallback(12, "data not found"))");
  ASSERT_TRUE(stolen);
  EXPECT_EQ(header(*stolen, "Kestu-Response"), "error");
  EXPECT_EQ(std::string(stolen->body.begin(), stolen->body.end()), R"("data not found")");
  EXPECT_TRUE(scripts[2].starts_with(R"(window.__KESTU_INTERNALS__.runCallback(11, ["xxx)"))
      << scripts[2].substr(0, 80);
  EXPECT_EQ(app.queue().size(), 0U);
}

}  // namespace
