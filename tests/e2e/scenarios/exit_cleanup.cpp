// What the runtime lets go of: a child window's parent is not kept referenced once the child
// is gone, and at exit every worker of the task pool has finished before static destructors
// run (a worker still asking the main thread when the loop ends is answered, not left waiting).
#include <glib-object.h>

#include <atomic>
#include <cstdio>
#include <memory>

#include "kestu/manager/app_handle.hpp"
#include "kestu/manager/window.hpp"
#include "kestu/manager/window_builder.hpp"
#include "kestu/desktop/messages.hpp"
#include "harness/scenario.hpp"
#include "kestu/util/task/workers.hpp"

using namespace kestu;

namespace {

std::atomic<bool> worker_busy = false;

// Destroyed with the other statics, after the loop has ended: a worker still running then
// would be running under destructors.
struct CheckWorkersAtExit {
  ~CheckWorkersAtExit() {
    if (!worker_busy.load()) return;
    std::puts("FAIL: a pool worker was still running when static destructors ran");
    std::fflush(stdout);
    std::_Exit(1);
  }
} check_workers_at_exit;

// The reference count of the main window's GtkWindow, read on the main thread.
unsigned main_window_refs(const AppHandle& app) {
  auto [tx, rx] = util::oneshot::channel<unsigned>();
  auto sender = std::make_shared<decltype(tx)>(std::move(tx));
  const auto window = app.get_window("main");
  e2e::check(window.has_value(), "no main window");
  const auto dispatcher = window->dispatcher();
  (void)app.run_on_main_thread([sender, dispatcher] {
    auto native = dispatcher.get<runtime::wm::GtkWindow>();
    if (!native) return;
    auto* object = G_OBJECT(*native);
    sender->send(object->ref_count - 1);  // less the getter's own
    g_object_unref(object);
  });
  auto refs = rx.recv();
  e2e::check(refs.has_value(), "the main window's reference count was not read");
  return *refs;
}

void scenario(const AppHandle& app) {
  const unsigned before = main_window_refs(app);
  WindowConfig child_config;
  child_config.label = "child";
  child_config.parent = "main";
  auto builder = WindowBuilder::from_config(app, child_config);
  e2e::check(builder.has_value(), "no builder for the child window");
  auto child = builder->build();
  e2e::check(child.has_value(), "the child window was not created");
  e2e::check(child->dispatcher().get<runtime::wm::Title>().has_value(), "the child window does not answer");
  (void)child->close();
  e2e::wait_until([&] { return !app.manager().windows.contains("child"); }, "the child window's destruction");
  e2e::check(main_window_refs(app) == before, "the parent window keeps a reference its child took");

  // A worker that keeps asking the main thread until it is told the loop is gone, then still
  // has work to finish: exit must wait for it.
  const auto main = app.get_window("main");
  auto started = std::make_shared<util::oneshot::Sender<bool>>();
  auto [tx, rx] = util::oneshot::channel<bool>();
  *started = std::move(tx);
  worker_busy = true;
  util::workers().spawn([dispatcher = main->dispatcher(), started] {
    started->send(true);
    while (dispatcher.get<runtime::wm::Title>()) {
    }
    e2e::sleep_for(std::chrono::milliseconds(200));  // the work left after the last answer
    worker_busy = false;
  });
  e2e::check(rx.recv().value_or(false), "the worker did not start");
  // The harness closes the windows once this returns; the exit then meets the busy worker.
}

}  // namespace

int main() {
  e2e::start_watchdog();
  e2e::run_after_ready(e2e::test_builder(), e2e::test_context(), scenario);
}
