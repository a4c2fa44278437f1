// The life of an application with one window: Ready once, window events, ExitRequested once
// after the last window is gone, Exit last; the process ends with status 0 on its own.
//
// Started with "ends-early" it is instead a scenario whose program exits before the scenario
// has made its last check, which the harness must report as failed.
#include <string_view>

#include "harness/scenario.hpp"

using namespace kestu;

namespace {

void ends_before_its_last_check(const AppHandle& app) {
  (void)app.get_window("main")->destroy();
  // The last check: it could only end in its own failure, long after the exit the destroyed
  // window brings.
  e2e::wait_until([] { return false; }, "a check the exit cuts short");
}

}  // namespace

int main(int argc, char** argv) {
  e2e::start_watchdog();
  if (argc > 1 && std::string_view(argv[1]) == "ends-early")
    e2e::run_after_ready(e2e::test_builder(), e2e::test_context(), ends_before_its_last_check);
  static e2e::EventLog log;
  auto builder = e2e::test_builder();
  builder.plugin(e2e::recorder_plugin(log, [](const AppHandle& app, const RunEvent& event) {
    if (std::holds_alternative<run_event::Ready>(event)) {
      e2e::in_background([app] {
        // The window comes up and reports its size before it is asked to close.
        e2e::wait_until([] { return log.count("WindowEvent:main:Resized") >= 1; }, "a resize of main reported");
        auto window = app.get_window("main");
        if (!window) e2e::fail("window main is not registered after Ready");
        if (auto r = window->close(); !r) e2e::fail(r.error().message());
      });
    }
    if (std::holds_alternative<run_event::Exit>(event)) {
      auto events = log.entries();
      e2e::check(events.front() == "Ready", "Ready is not the first event: " + log.joined());
      e2e::check(log.count("Ready") == 1, "Ready more than once: " + log.joined());
      e2e::check(events.back() == "Exit", "Exit is not the last event: " + log.joined());
      e2e::check(log.count("ExitRequested") == 1, "ExitRequested not exactly once: " + log.joined());
      e2e::check(log.count("WindowEvent:main:Resized") >= 1, "no resize reported: " + log.joined());
      auto at = [&](const std::string& name) { return std::find(events.begin(), events.end(), name) - events.begin(); };
      e2e::check(at("WindowEvent:main:CloseRequested") < at("WindowEvent:main:Destroyed"),
                 "close request does not come before destruction: " + log.joined());
      e2e::check(at("WindowEvent:main:Destroyed") < at("ExitRequested"),
                 "ExitRequested before the window was destroyed: " + log.joined());
      e2e::check(!app.get_window("main"), "destroyed window still registered");
      // The runtime ends the process after Exit; the harness speaks first.
      std::puts("PASS");
      std::fflush(stdout);
    }
  }));
  if (auto r = std::move(builder).run(e2e::test_context()); !r) e2e::fail(r.error().message());
}
