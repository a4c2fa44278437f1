/*
 * Runs declared commands through the whole dispatch path: a command set becomes the application's
 * invoke handler, a request is passed to on_message, and the captured response is compared with an
 * expected value or error text. One table-driven suite covers argument decoding and the forms an
 * answer can take, and another test covers byte payloads in both directions. The last two cover
 * asynchronous commands, where the body runs on another thread while argument errors are still
 * answered at once. The handler has to be installed before the request is sent, and state has to
 * be managed before a command that asks for it runs.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <future>

#include "kestu/dispatch/command.hpp"
#include "kestu/dispatch/on_message.hpp"
#include "support/dispatch_app.hpp"

namespace {

using kestu::command;
using kestu::CommandSet;
using kestu::InvokeMessage;
using kestu::Result;
using kestu::State;
using kestu::testing::Answers;
using kestu::testing::request;
using kestu::testing::DispatchApp;

// Managed afresh for each parameterized case, so `count` starts from 0 whatever other cases did.
struct Counter {
  int value = 0;
};
// No test here puts this type in the state store, so asking for it takes the "state not managed"
// path.
struct NeverManaged {};

CommandSet sample_commands() {
  CommandSet set;
  set.add(command("greet").arg<std::string>("name").sync([](const std::string& name) {
    return "Hello, " + name + "!";
  }));
  // An absent `b` and an explicit null both decode to nullopt, so {a: 2} and {a: 2, b: null} both
  // give 2 + 0 = 2.
  set.add(command("add")
              .arg<int>("a")
              .arg<std::optional<int>>("b")
              .sync([](int a, std::optional<int> b) -> Result<int> { return a + b.value_or(0); }));
  set.add(command("fails").sync([]() -> Result<void> { return kestu::fail(kestu::Error::other("it failed")); }));
  set.add(command("unit").sync([] {}));
  set.add(command("bytes").sync([] { return kestu::ipc::Bytes{1, 2, 3}; }));
  // The message parameter needs no matching arg() declaration. Called from the webview labelled
  // "main", this gives "main/who".
  set.add(command("who").sync([](const InvokeMessage& m) { return m.webview.label() + "/" + m.command; }));
  // Pre-increment returns the new value, so the first call on a fresh Counter answers 1.
  set.add(command("count").state<Counter>("counter").sync([](State<Counter> c) { return ++c->value; }));
  set.add(command("unmanaged").state<NeverManaged>("missing").sync([](State<NeverManaged>) {}));
  return set;
}

struct ArgCase {
  const char* name;
  const char* command;
  nlohmann::json payload;
  bool ok;
  nlohmann::json answer;  // the success value, or the error value
};

class DeclaredCommand : public testing::TestWithParam<ArgCase> {};

TEST_P(DeclaredCommand, DecodesArgumentsAndAnswers) {
  const auto& c = GetParam();
  DispatchApp app;
  (void)app.manager->state.emplace<Counter>();
  app.manager->invoke_handler = sample_commands().handler();
  Answers answers;
  kestu::on_message(app.app(), app.webview(), request(c.command, c.payload), answers.responder());
  // The count is asserted before responses[0] is read, so a command that never answers fails here
  // instead of indexing an empty list.
  ASSERT_EQ(answers.count(), 1U);
  const auto& response = answers.responses[0];
  ASSERT_EQ(response.is_ok(), c.ok) << (response.is_ok() ? response.body().json_text() : response.error().dump());
  if (c.ok) {
    // The body is JSON text, so a string arrives with its quotes. Parsing it first lets one
    // comparison serve strings, numbers and null.
    EXPECT_EQ(nlohmann::json::parse(response.body().json_text()), c.answer);
  } else {
    EXPECT_EQ(response.error(), c.answer);
  }
}

// With a = "x" and b = "y" both arguments are wrong, and the expected error names only `a`:
// decoding stops at the first failure in declaration order. An empty array is expected to fail
// just like an object without the key. The `name` field becomes the test's suffix, so it must be
// unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeclaredCommand,
    testing::Values(
        ArgCase{"greet", "greet", {{"name", "Ada"}}, true, "Hello, Ada!"},
        ArgCase{"missing_key", "greet", nlohmann::json::object(), false,
                "invalid args `name` for command `greet`: command greet missing required key name"},
        ArgCase{"wrong_type", "greet", {{"name", 5}}, false,
                "invalid args `name` for command `greet`: invalid type: integer `5`, expected a string"},
        ArgCase{"not_an_object", "greet", nlohmann::json::array(), false,
                "invalid args `name` for command `greet`: command greet missing required key name"},
        ArgCase{"optional_absent", "add", {{"a", 2}}, true, 2},
        ArgCase{"optional_null", "add", {{"a", 2}, {"b", nullptr}}, true, 2},
        ArgCase{"both", "add", {{"a", 2}, {"b", 3}}, true, 5},
        ArgCase{"first_failure_in_order", "add", {{"a", "x"}, {"b", "y"}}, false,
                "invalid args `a` for command `add`: invalid type: string \"x\", expected an integer"},
        ArgCase{"command_error_is_its_text", "fails", nullptr, false, "it failed"},
        ArgCase{"unit_is_null", "unit", nullptr, true, nullptr},
        ArgCase{"message_argument", "who", nullptr, true, "main/who"},
        ArgCase{"state_argument", "count", nullptr, true, 1},
        ArgCase{"state_not_managed", "unmanaged", nullptr, false,
                "state not managed for field `missing` on command `unmanaged`. You must call `.manage()` before "
                "using this command"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(DeclaredCommandBytes, RawAnswerAndRawPayload) {
  DispatchApp app;
  app.manager->invoke_handler = sample_commands().handler();
  Answers raw, refused;
  kestu::on_message(app.app(), app.webview(), request("bytes"), raw.responder());
  ASSERT_EQ(raw.count(), 1U);
  ASSERT_TRUE(raw.responses[0].is_ok() && raw.responses[0].body().is_raw());
  EXPECT_EQ(raw.responses[0].body().bytes(), (kestu::ipc::Bytes{1, 2, 3}));

  // The command name stays "greet" and only the body is swapped for bytes. A bytes payload has no
  // keys to look up, so the error differs from the one for a missing key.
  auto call = request("greet");
  call.body = kestu::ipc::InvokeBody(kestu::ipc::Bytes{1});
  kestu::on_message(app.app(), app.webview(), std::move(call), refused.responder());
  EXPECT_EQ(refused.only_error(),
            "invalid args `name` for command `greet`: command greet expected a value for key name but the IPC call "
            "used a bytes payload");
}

TEST(DeclaredCommandAsync, AnswersFromAWorkerAfterTheHandlerReturned) {
  DispatchApp app;
  std::mutex mutex;
  std::condition_variable cv;
  bool release = false;
  std::thread::id worker;
  CommandSet set;
  // The body blocks until `release` is set. If it ran on the calling thread, on_message would
  // never return and the test would hang before reaching the line that releases it.
  set.add(command("slow").arg<int>("n").async([&](const InvokeMessage& m, int n) {
    std::unique_lock lock(mutex);
    cv.wait(lock, [&] { return release; });
    worker = std::this_thread::get_id();
    return m.command + ":" + std::to_string(n);
  }));
  app.manager->invoke_handler = std::move(set).handler();

  std::promise<kestu::ipc::InvokeResponse> answered;
  auto future = answered.get_future();
  kestu::on_message(app.app(), app.webview(), request("slow", {{"n", 4}}),
                    [&answered](kestu::ipc::InvokeResponse r) { answered.set_value(std::move(r)); });
  // A zero wait only polls. The body cannot finish while `release` is false, so this result does
  // not depend on timing.
  EXPECT_EQ(future.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
  {
    // Changing the flag under the mutex keeps the worker from missing the notification between
    // testing the predicate and going to sleep.
    std::lock_guard lock(mutex);
    release = true;
  }
  cv.notify_all();
  // Waiting here also orders the worker's write to `worker` before the comparison below, which
  // reads it without the lock.
  auto response = future.get();
  ASSERT_TRUE(response.is_ok());
  EXPECT_EQ(response.body().json_text(), "\"slow:4\"");
  EXPECT_NE(worker, std::this_thread::get_id());
}

TEST(DeclaredCommandAsync, ArgumentErrorsAnswerBeforeAnyTaskStarts) {
  DispatchApp app;
  // Atomic because the body, if it did start, would write it from another thread.
  std::atomic<bool> ran{false};
  CommandSet set;
  set.add(command("slow").arg<int>("n").async([&](int) { ran = true; }));
  app.manager->invoke_handler = std::move(set).handler();
  Answers answers;
  kestu::on_message(app.app(), app.webview(), request("slow"), answers.responder());
  EXPECT_EQ(answers.only_error(), "invalid args `n` for command `slow`: command slow missing required key n");
  EXPECT_FALSE(ran.load());
}

}  // namespace
