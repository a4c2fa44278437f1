// Creating the application context on its own thread with a large stack.
#include <gtest/gtest.h>
#include <pthread.h>

#include <functional>
#include <thread>

#include <nlohmann/json.hpp>

#include "kestu/app/context_thread.hpp"

namespace kestu {
namespace {

// Checks that create_context_on_thread runs its callback on a separate thread and hands the
// resulting Context back, and that a creation that fails ends the process with code 101. The
// callback writes into the test's locals, which are read once the call has returned.
TEST(ContextThread, RunsOnANamedThreadWithALargeStack) {
  const auto caller = std::this_thread::get_id();
  std::thread::id creator;
  std::string name;
  std::size_t stack_size = 0;
  Context context = create_context_on_thread([&]() -> std::optional<Context> {
    creator = std::this_thread::get_id();
    char buffer[64] = {};
    pthread_getname_np(pthread_self(), buffer, sizeof buffer);
    name = buffer;
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
      pthread_attr_getstacksize(&attr, &stack_size);
      pthread_attr_destroy(&attr);
    }
    Context c;
    c.config.identifier = "made.on.the.thread";
    return c;
  });
  EXPECT_NE(creator, caller);
  // Linux keeps at most 15 characters of a thread name, which is just the length of this prefix.
  EXPECT_TRUE(name.starts_with("generated kestu")) << name;
  EXPECT_GE(stack_size, std::size_t{8} * 1024 * 1024);
  EXPECT_EQ(context.config.identifier, "made.on.the.thread");
}

TEST(ContextThreadDeathTest, FailedCreationExitsWith101) {
  // This style runs the test program afresh for the death test, so the child doesn't inherit a
  // process that already has threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::vector<std::function<std::optional<Context>()>> failures = {
      []() -> std::optional<Context> { return std::nullopt; },
      // Parsing the embedded data can throw; that is a failed creation too, not an abort.
      []() -> std::optional<Context> {
        Context c;
        c.config.plugins["x"] = nlohmann::json::parse("{");
        return c;
      },
  };
  for (std::size_t i = 0; i < failures.size(); ++i) {
    SCOPED_TRACE(i);
    // Both anchors are there so that nothing but this message may appear on stderr.
    EXPECT_EXIT(create_context_on_thread(failures[i]), ::testing::ExitedWithCode(101),
                "^the generated Kestu `Context` panicked during creation\n$");
  }
}

}  // namespace
}  // namespace kestu
