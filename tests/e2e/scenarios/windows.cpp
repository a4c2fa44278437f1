// Windows from a worker thread: labels, duplicates, requests right after creation, requests
// for destroyed windows, closing one of several windows, and getters on the main thread.
#include <fmt/format.h>

#include "kestu/manager/window_builder.hpp"
#include "harness/scenario.hpp"

using namespace kestu;
namespace wm = runtime::wm;

namespace {

e2e::EventLog events;

void scenario(const AppHandle& app) {
  // Labels and duplicates.
  auto duplicate = WindowBuilder(app, "main").build();
  e2e::check(!duplicate && duplicate.error().message() == "a window with label `main` already exists",
             "a second main window was not refused");
  for (const char* bad : {"has space", "dot.ted"}) {
    auto r = WindowBuilder(app, bad).build();
    e2e::check(!r && r.error().message() ==
                         "runtime error: Window labels must only include alphanumeric characters, `-`, `/`, `:` and `_`.",
               fmt::format("label {:?} was accepted", bad));
  }

  // A setter sent right after creation reaches the new window.
  auto second = WindowBuilder(app, "second").title("first title").build();
  e2e::check(second.has_value(), "second window not created");
  e2e::check(second->set_title("renamed").has_value(), "set_title failed");
  auto title = second->title();
  e2e::check(title && *title == "renamed", "set_title posted after creation did not apply");
  auto size = second->dispatcher().get<wm::InnerSize>();
  e2e::check(size && size->width == 800 && size->height == 600, "a window without a size is not 800 x 600");

  // A getter on the main thread answers at once, without waiting on the loop.
  auto [tx, rx] = util::oneshot::channel<std::string>();
  auto txp = std::make_shared<decltype(tx)>(std::move(tx));
  (void)app.run_on_main_thread([second = *second, txp] { txp->send(second.title().value_or("<error>")); });
  e2e::check(rx.recv() == "renamed", "getter on the main thread did not answer");

  // Closing one of two windows asks nobody to exit.
  e2e::check(second->close().has_value(), "close failed");
  e2e::wait_until([] { return events.count("WindowEvent:second:Destroyed") == 1; }, "second destroyed");
  e2e::check(events.count("ExitRequested") == 0, "ExitRequested although main is still open");
  e2e::wait_until([&] { return !app.get_window("second"); }, "second unregistered");

  // Requests for a destroyed window: getters fail, setters succeed and do nothing.
  auto gone = second->title();
  e2e::check(!gone && gone.error().message() == "runtime error: failed to receive message from webview",
             "getter on a destroyed window did not fail with FailedToReceiveMessage");
  e2e::check(second->set_title("ghost").has_value(), "setter on a destroyed window did not succeed");

  // The label is free again once the window is gone.
  auto again = WindowBuilder(app, "second").build();
  e2e::check(again.has_value(), "label not free after its window was destroyed");
  e2e::check(again->dispatcher().window_id() > second->dispatcher().window_id(), "window ids were reused");
  (void)again->destroy();
  e2e::wait_until([] { return events.count("WindowEvent:second:Destroyed") == 2; }, "second destroyed again");
}

}  // namespace

int main() {
  e2e::start_watchdog();
  auto builder = e2e::test_builder();
  // The harness closes main once the scenario has returned: that close alone asks to exit.
  builder.plugin(e2e::recorder_plugin(events, [](const AppHandle&, const RunEvent& event) {
    if (std::holds_alternative<run_event::Exit>(event))
      e2e::check(events.count("ExitRequested") == 1, "ExitRequested not exactly once: " + events.joined());
  }));
  e2e::run_after_ready(std::move(builder), e2e::test_context(), scenario);
}
