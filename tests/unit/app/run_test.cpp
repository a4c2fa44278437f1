// Running the built application over a scripted stand-in loop: setup comes before Ready
// reaches anyone, and a failed setup ends the process before any plugin sees Ready. Each case
// runs in a child process because running never returns.
#include <gtest/gtest.h>
#include <unistd.h>

#include "support/test_runtime.hpp"
#include "kestu/plugins/plugin_builder.hpp"
#include "kestu/app/builder.hpp"

namespace kestu {
namespace {

void say(const std::string& line) {
  const std::string text = line + "\n";
  (void)!::write(STDERR_FILENO, text.data(), text.size());
}

// Builds an application whose loop replays `events`, with one plugin and a setup hook that
// report on standard error, and runs it.
[[noreturn]] void run_scripted(std::vector<runtime::RunEvent> events, bool setup_fails) {
  std::shared_ptr<testing::TestRuntime> rt;
  Builder builder = Builder::make_default();
  builder.runtime([&rt](const runtime::InitArgs&) -> runtime::Result<std::shared_ptr<runtime::Runtime>> {
    rt = testing::TestRuntime::create();
    return rt;
  });
  builder.plugin(PluginBuilder("watch")
                     .on_event([](const AppHandle&, const RunEvent& e) { say(std::string("plugin:") + run_event_name(e)); })
                     .try_build()
                     .value());
  builder.setup([setup_fails](App&) -> std::expected<void, std::string> {
    say("setup");
    if (setup_fails) return std::unexpected("nope");
    return {};
  });
  auto app = std::move(builder).build(Context{});
  if (!app) {
    say("build failed: " + app.error().message());
    std::_Exit(2);
  }
  for (auto& e : events) rt->script.push_back([e] { return e; });
  std::move(*app).run([](const AppHandle&, const RunEvent& e) { say(std::string("callback:") + run_event_name(e)); });
}

TEST(AppRunDeathTest, SetupFirstThenEveryEventToPluginsAndCallback) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  std::vector<runtime::RunEvent> events = {
      runtime::run_event::Ready{},
      runtime::run_event::UserEvent{{"quit"}},
      runtime::run_event::MainEventsCleared{},
      runtime::run_event::Exit{},
  };
  EXPECT_EXIT(run_scripted(events, false), ::testing::ExitedWithCode(0),
              "^setup\n"
              "plugin:Ready\ncallback:Ready\n"
              "plugin:MenuEvent\ncallback:MenuEvent\n"
              "plugin:MainEventsCleared\ncallback:MainEventsCleared\n"
              "plugin:Exit\ncallback:Exit\n$");
}

TEST(AppRunDeathTest, FailedSetupIsFatalBeforeReady) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  std::vector<runtime::RunEvent> events = {runtime::run_event::Ready{}, runtime::run_event::Exit{}};
  EXPECT_EXIT(run_scripted(events, true), ::testing::ExitedWithCode(101),
              "^setup\nFailed to setup app: error encountered during setup hook: nope\n$");
}

}  // namespace
}  // namespace kestu
