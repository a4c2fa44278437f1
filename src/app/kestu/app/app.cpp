/*
 * Carries a built application from start to exit: it hands control to the runtime's event loop and
 * turns each native event into the application's own RunEvent. Ready first runs setup, which
 * creates the configured windows and then calls the hook. Each event then passes through one
 * delivery function, which updates the registries before it tells listeners, plugins and the run
 * callback. Exit is delivered like the rest, and the resource tables are emptied after it.
 */
#include "kestu/app/app.hpp"

#include <fmt/format.h>

#include "kestu/manager/app_manager.hpp"
#include "kestu/manager/page_life.hpp"
#include "kestu/manager/window_builder.hpp"
#include "kestu/util/log.hpp"
#include "kestu/util/overloaded.hpp"
#include "kestu/util/task/boundary.hpp"

namespace kestu {

namespace {

// The event is taken by value and visited as an lvalue, so the handlers can move the reply, label
// and payload out of it. A runtime user event carries a menu item's id, so it becomes a MenuEvent.
RunEvent to_app_event(runtime::RunEvent event) {
  return std::visit(util::Overloaded{
                        [](runtime::run_event::Exit&) -> RunEvent { return run_event::Exit{}; },
                        [](runtime::run_event::ExitRequested& e) -> RunEvent {
                          return run_event::ExitRequested{e.code, std::move(e.reply)};
                        },
                        [](runtime::run_event::WindowEvent& e) -> RunEvent {
                          return run_event::WindowEvent{std::move(e.label), std::move(e.event)};
                        },
                        [](runtime::run_event::Ready&) -> RunEvent { return run_event::Ready{}; },
                        [](runtime::run_event::Resumed&) -> RunEvent { return run_event::Resumed{}; },
                        [](runtime::run_event::MainEventsCleared&) -> RunEvent {
                          return run_event::MainEventsCleared{};
                        },
                        [](runtime::run_event::UserEvent& e) -> RunEvent {
                          return run_event::MenuEvent{std::move(e.message.menu_event_id)};
                        },
                    },
                    event);
}

}  // namespace

const char* run_event_name(const RunEvent& event) {
  static constexpr const char* kNames[] = {"Exit",  "ExitRequested",     "WindowEvent", "Ready",
                                           "Resumed", "MainEventsCleared", "MenuEvent"};
  // The variant's index picks the name, so the table must list the names in the order of
  // RunEvent's alternatives: index 3 gives "Ready". An alternative added or moved there needs the
  // same change here.
  return kNames[event.index()];
}

void App::run(RunCallback callback) && {
  // Taken out before the App is moved to the heap, so the App that the loop's callback keeps alive
  // holds no reference back to the runtime running that callback.
  auto runtime = std::exchange(runtime_, nullptr);
  auto self = std::make_shared<App>(std::move(*this));
  runtime->run([self, callback = std::move(callback)](runtime::RunEvent native) {
    const RunEvent event = to_app_event(std::move(native));
    // Setup comes before delivery, so whoever hears Ready finds the configured windows created and
    // the setup hook finished.
    if (std::holds_alternative<run_event::Ready>(event)) {
      // A setup that throws has failed like one that returns its error.
      auto r = util::guarded_or<Result<>>("setup", fail(Error::other("setup ended by an exception")),
                                          [&] { return self->setup(); });
      if (!r) util::fatal(fmt::format("Failed to setup app: {}", r.error().message()));
      on_event_loop_event(self->handle(), event, callback);
    } else if (std::holds_alternative<run_event::Exit>(event)) {
      on_event_loop_event(self->handle(), event, callback);
      // Cleanup follows delivery, so plugins and the callback can still use open resources while
      // they handle Exit.
      cleanup_before_exit(self->handle());
    } else {
      on_event_loop_event(self->handle(), event, callback);
    }
  });
  // The runtime ends the process itself; should a runtime ever return, nothing may continue.
  std::abort();
}

// Stops at the first window that fails, and then the hook does not run. Windows configured with
// create off are skipped.
Result<> App::setup() {
  for (const WindowConfig& config : handle_.manager().config().app.windows) {
    if (!config.create) continue;
    if (auto created = build_configured_window(handle_, config); !created) return std::unexpected(created.error());
  }
  // The embedded asset store has nothing to do at setup.
  if (auto hook = std::exchange(setup_, std::nullopt)) {
    // The hook has already left setup_, so it cannot run a second time even if setup() is called
    // again.
    if (auto r = (*hook)(*this); !r) return fail(ErrorKind::Setup, r.error());
  }
  return {};
}

void on_event_loop_event(const AppHandle& app, const RunEvent& event, const RunCallback& callback) {
  AppManager& manager = app.manager();
  if (const auto* e = std::get_if<run_event::WindowEvent>(&event);
      e && std::holds_alternative<runtime::window_event::Destroyed>(e->event)) {
    // Removal comes before any listener hears of the event, so a lookup by this label during
    // Destroyed no longer finds the window. A label already gone skips the web view pass too.
    if (auto window = manager.windows.remove(e->label)) {
      // The window registry is released before the web views leave theirs.
      for (const auto& webview : manager.webviews.snapshot()) {
        // Web views are matched by the id of their window, since one window may hold several under
        // labels of their own.
        if (webview.dispatcher().window_id() != window->dispatcher().window_id()) continue;
        manager.webviews.remove(webview.label());
        webview_gone(manager, webview);
      }
    }
  }
  if (const auto* menu = std::get_if<run_event::MenuEvent>(&event)) {
    for (const auto& listener : manager.menu_event_listeners)
      (void)util::guarded("menu event listener", [&] { listener(app, menu->id); });
  }
  {
    // Held while every plugin handles the event; the block ends before the run callback, which
    // therefore runs without this lock.
    std::lock_guard lock(manager.plugins_mutex);
    // One failing plugin does not keep the event from the others.
    for (auto& plugin : manager.plugins.plugins())
      (void)util::guarded(plugin->name(), [&] { plugin->on_event(app, event); });
  }
  if (callback) (void)util::guarded("application run-event callback", [&] { callback(app, event); });
}

void cleanup_before_exit(const AppHandle& app) {
  AppManager& manager = app.manager();
  manager.resources->clear();
  for (const auto& window : manager.windows.snapshot()) window.resources().clear();
  for (const auto& webview : manager.webviews.snapshot()) webview.resources().clear();
}

}  // namespace kestu
