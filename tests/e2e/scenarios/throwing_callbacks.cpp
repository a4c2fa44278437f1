// Application code that throws from inside the loop's callbacks: a page-load hook (called from
// a WebKit signal), main-thread tasks (queued and run inline), a window event listener, a
// worker task and a custom-scheme handler. Each is logged, and the program goes on: later tasks run, other listeners still
// hear their events, and the loop ends normally.
#include <atomic>
#include <memory>
#include <stdexcept>

#include "kestu/manager/app_handle.hpp"
#include "kestu/manager/window.hpp"
#include "kestu/desktop/messages.hpp"
#include "harness/scenario.hpp"
#include "kestu/util/task/workers.hpp"

using namespace kestu;

namespace {

std::atomic<int> page_loads = 0;
std::atomic<int> scheme_throws = 0;

// Runs `task` on the main thread and waits until a task posted after it has run too.
void run_then_confirm(const AppHandle& app, util::UniqueFunction<void()> task, std::string_view what) {
  e2e::check(app.run_on_main_thread(std::move(task)).has_value(), std::string(what) + ": not posted");
  auto [tx, rx] = util::oneshot::channel<bool>();
  auto sender = std::make_shared<decltype(tx)>(std::move(tx));
  e2e::check(app.run_on_main_thread([sender] { sender->send(true); }).has_value(),
             std::string(what) + ": the loop no longer takes tasks");
  e2e::check(rx.recv().value_or(false), std::string(what) + ": the task after it never ran");
}

void scenario(const AppHandle& app) {
  e2e::wait_until([] { return page_loads.load() >= 1; }, "the page-load hook");

  run_then_confirm(app, [] { throw std::runtime_error("queued task broke"); }, "a throwing queued task");
  // On the main thread a task runs inline, inside its caller.
  run_then_confirm(
      app,
      [app] {
        (void)app.run_on_main_thread([] { throw std::runtime_error("inline task broke"); });
      },
      "a throwing inline task");

  const auto window = app.get_window("main");
  e2e::check(window.has_value(), "no main window");
  const auto& dispatcher = window->dispatcher();
  auto heard = std::make_shared<std::atomic<int>>(0);
  (void)dispatcher.on_window_event([](const runtime::WindowEvent&) { throw std::runtime_error("listener broke"); });
  (void)dispatcher.on_window_event([heard](const runtime::WindowEvent& event) {
    if (std::holds_alternative<runtime::window_event::Resized>(event)) ++*heard;
  });
  // A round trip, so that both registrations have been taken before the resize.
  run_then_confirm(app, [] {}, "registering the listeners");
  for (int width : {500, 640}) {
    // Counted before the request: the resize may be heard before set() has even returned.
    const int before = heard->load();
    (void)dispatcher.set(runtime::wm::SetSize{runtime::Size{runtime::LogicalSize{double(width), 400}}});
    e2e::wait_until([&] { return heard->load() > before; }, "the second listener hearing a resize");
  }

  auto [tx, rx] = util::oneshot::channel<bool>();
  util::workers().spawn([] { throw std::runtime_error("worker task broke"); });
  util::workers().spawn([tx = std::make_shared<decltype(tx)>(std::move(tx))] { tx->send(true); });
  e2e::check(rx.recv().value_or(false), "the worker pool stopped after a throwing task");

  // A custom-scheme handler that throws what is not a std::exception: the request fails in the
  // page, and the program goes on. (WebKit may ask first with a preflight, which fails alike.)
  const auto main = app.get_webview("main");
  e2e::check(main.has_value(), "no main web view");
  for (int i = 0; i < 2; ++i) {
    const auto answer = e2e::call(
        *main, "fetch('broke://localhost/post', {method: 'POST', body: 'x'.repeat(100000)}).then(r => r.status)");
    e2e::check(answer.contains("err"), "a throwing scheme handler answered: " + answer.dump());
  }
  e2e::check(scheme_throws.load() >= 1, "the throwing scheme handler never ran");

  e2e::check(e2e::eval_json(*main, "1 + 1") == nlohmann::json(2), "the page no longer evaluates scripts");
}

}  // namespace

int main() {
  e2e::start_watchdog();
  auto builder = e2e::test_builder();
  builder.on_page_load([](const Webview&, const PageLoadPayload&) {
    ++page_loads;
    throw std::runtime_error("page-load hook broke");
  });
  builder.register_uri_scheme_protocol("broke", [](const std::string&, const HttpRequest& request, UriSchemeResponder) {
    if (request.method == "POST") ++scheme_throws;
    throw 42;  // NOLINT: on purpose not an exception class
  });
  e2e::run_after_ready(std::move(builder), e2e::test_context(), scenario);
}
