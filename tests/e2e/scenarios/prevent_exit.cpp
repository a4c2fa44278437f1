// A plugin that answers Prevent to ExitRequested keeps the process alive with no window.
#include "harness/scenario.hpp"

using namespace kestu;

int main() {
  e2e::start_watchdog();
  static e2e::EventLog log;
  auto builder = e2e::test_builder();
  builder.plugin(e2e::recorder_plugin(log, [](const AppHandle& app, const RunEvent& event) {
    if (std::holds_alternative<run_event::Ready>(event)) {
      e2e::in_background([app] {
        e2e::wait_until([] { return log.count("WindowEvent:main:Resized") >= 1; }, "window main up");
        if (auto r = app.get_window("main")->close(); !r) e2e::fail(r.error().message());
      });
    }
    if (const auto* exit = std::get_if<run_event::ExitRequested>(&event)) {
      exit->prevent_exit();
      e2e::in_background([app] {
        // Still running: the loop takes tasks, and Exit never came. The exit decision is taken
        // as soon as this handler returns, before the loop could run the task posted here, so
        // a loop that ran it has already decided not to exit.
        auto [tx, rx] = util::oneshot::channel<bool>();
        auto posted = app.run_on_main_thread([tx = std::make_shared<decltype(tx)>(std::move(tx))] { tx->send(true); });
        e2e::check(posted.has_value(), "the loop no longer takes tasks after Prevent");
        e2e::check(rx.recv().value_or(false), "the main thread did not run the task");
        e2e::check(log.count("Exit") == 0, "Exit arrived although exit was prevented: " + log.joined());
        e2e::check(log.count("ExitRequested") == 1, "ExitRequested not exactly once: " + log.joined());
        e2e::check(app.manager().windows.snapshot().empty(), "a window is still registered");
        e2e::pass();
      });
    }
  }));
  if (auto r = std::move(builder).run(e2e::test_context()); !r) e2e::fail(r.error().message());
}
