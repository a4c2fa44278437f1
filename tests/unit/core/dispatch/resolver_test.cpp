/*
 * Exercises the resolver, the one-shot handle through which a command sends its answer. Copies
 * share a single responder: the first answer given through any of them is delivered, and later
 * attempts return an error to their caller. The tests cover how each kind of answer becomes a
 * success or error response, what happens when no answer is given, and several threads answering
 * at once.
 */
#include <gtest/gtest.h>

#include <thread>

#include "kestu/dispatch/invoke.hpp"
#include "support/dispatch_app.hpp"

namespace {

using kestu::InvokeResolver;
using kestu::testing::Answers;
using kestu::testing::DispatchApp;

// The responder delivers into `answers`, so that object has to outlive the resolver and its
// copies.
InvokeResolver resolver_for(DispatchApp& app, Answers& answers) {
  return InvokeResolver(app.webview(), answers.responder(), "plugin:demo|run", {1}, {2});
}

TEST(InvokeResolver, FirstAnswerOfAnyCopyIsTheOnlyOneDelivered) {
  DispatchApp app;
  Answers answers;
  const InvokeResolver resolver = resolver_for(app, answers);
  const InvokeResolver copy = resolver;  // NOLINT(performance-unnecessary-copy-initialization)

  // The copy answers first, so it is the original that finds the resolver consumed. The failed
  // attempts are reported to their callers and add nothing to `answers`.
  EXPECT_TRUE(copy.respond(kestu::Result<nlohmann::json>(nlohmann::json{{"a", 1}})));
  auto second = resolver.reject("late");
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error().message(), "resolver consumed");
  EXPECT_FALSE(copy.invoke_error(kestu::Error::other("later still")));

  ASSERT_EQ(answers.count(), 1U);
  EXPECT_EQ(answers.only_ok_text(), R"({"a":1})");
}

TEST(InvokeResolver, AnswerFormsBecomeTheirResponses) {
  struct Case {
    const char* name;
    std::function<void(const InvokeResolver&)> answer;
    bool ok;
    nlohmann::json value;  // the JSON success text parsed, or the error value
  };
  // The byte 0xff never occurs in valid UTF-8, so the JSON library refuses to serialize the last
  // value and the success turns into an error. Its expected value is null as a mark that only the
  // error's type is checked, since the text comes from the library.
  const std::vector<Case> cases = {
      {"json success", [](auto& r) { (void)r.respond(kestu::Result<nlohmann::json>(42)); }, true, 42},
      {"unit success is null", [](auto& r) { (void)r.respond(kestu::Result<void>{}); }, true, nullptr},
      {"error is its text", [](auto& r) { (void)r.respond(kestu::Result<void>(kestu::fail(kestu::Error::other("no")))); },
       false, "no"},
      {"reject with a text", [](auto& r) { (void)r.reject("nope"); }, false, "nope"},
      {"reject with an object", [](auto& r) { (void)r.reject(nlohmann::json{{"code", 3}}); }, false,
       nlohmann::json{{"code", 3}}},
      {"invoke_error", [](auto& r) { (void)r.invoke_error(kestu::Error::bad_resource_id(7)); }, false,
       "The resource id 7 is invalid."},
      {"unserialisable success", [](auto& r) { (void)r.respond(kestu::Result<nlohmann::json>(std::string("\xff"))); },
       false, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DispatchApp app;
    Answers answers;
    c.answer(resolver_for(app, answers));
    ASSERT_EQ(answers.count(), 1U);
    const auto& response = answers.responses[0];
    ASSERT_EQ(response.is_ok(), c.ok);
    if (c.ok) {
      EXPECT_EQ(nlohmann::json::parse(response.body().json_text()), c.value);
    } else if (c.value.is_null()) {
      EXPECT_TRUE(response.error().is_string());  // the serialiser's message
    } else {
      EXPECT_EQ(response.error(), c.value);
    }
  }
}

TEST(InvokeResolver, DroppedWithoutAnswerNeverCallsTheResponder) {
  DispatchApp app;
  auto sentinel = std::make_shared<int>(0);
  bool called = false;
  {
    InvokeResolver resolver(app.webview(), [sentinel, &called](kestu::ipc::InvokeResponse) { called = true; }, "x",
                            {1}, {2});
    const InvokeResolver copy = resolver;  // NOLINT(performance-unnecessary-copy-initialization)
    // Two owners: the local pointer and the responder's capture. Copying the resolver did not copy
    // the responder, or the count would be 3.
    EXPECT_EQ(sentinel.use_count(), 2);
  }
  EXPECT_FALSE(called);
  EXPECT_EQ(sentinel.use_count(), 1);  // the responder itself was released
}

TEST(InvokeResolver, RacingAnswersFromWorkersDeliverExactlyOnce) {
  DispatchApp app;
  Answers answers;
  const InvokeResolver resolver = resolver_for(app, answers);
  std::atomic<int> refused{0};
  std::vector<std::jthread> workers;
  for (int i = 0; i < 8; ++i) {
    // `i` is captured by value because the loop changes it while workers run. The rest is shared
    // by reference and outlives the threads.
    workers.emplace_back([&, i] {
      if (!resolver.respond(kestu::Result<nlohmann::json>(i))) ++refused;
    });
  }
  // Destroying a jthread joins it, so the checks below run after the last worker has finished.
  workers.clear();
  EXPECT_EQ(answers.count(), 1U);
  // Of eight attempts one is delivered, and the other seven are told so through their return
  // value.
  EXPECT_EQ(refused.load(), 7);
}

}  // namespace
