// The life of an application with one window: Ready once, window events, ExitRequested once
// after the last window is gone, Exit last; the process ends with status 0 on its own.
#include "harness/scenario.hpp"

using namespace kestu;

int main() {
  e2e::start_watchdog();
  static e2e::EventLog log;
  auto builder = e2e::test_builder();
  builder.plugin(e2e::recorder_plugin(log, [](const AppHandle& app, const RunEvent& event) {
    if (std::holds_alternative<run_event::Ready>(event)) {
      e2e::in_background([app] {
        // Let the window come up and report itself before it is asked to close.
        e2e::sleep_for(std::chrono::milliseconds(500));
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
