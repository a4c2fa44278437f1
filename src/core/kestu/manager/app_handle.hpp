#pragma once
// A cheap, shareable handle on the application: the manager and the runtime handle.
#include <memory>
#include <optional>
#include <thread>

#include "kestu/forward.hpp"
#include "kestu/error.hpp"
#include "kestu/event/listeners.hpp"
#include "kestu/desktop/handle.hpp"

namespace kestu {

class Plugin;

class AppHandle {
 public:
  // Made by Builder::build(); every other handle is a copy of that one.
  AppHandle(std::shared_ptr<AppManager> manager, runtime::DesktopRuntimeHandle runtime)
      : manager_(std::move(manager)), runtime_(std::move(runtime)) {}

  // The one manager shared by every handle and the runtime handle beside it; both live until exit.
  [[nodiscard]] AppManager& manager() const { return *manager_; }
  [[nodiscard]] const runtime::DesktopRuntimeHandle& runtime_handle() const { return runtime_; }

  // Initialises the plugin at once and registers it only if that succeeded.
  Result<> plugin(std::unique_ptr<Plugin> plugin) const;

  // The application's own emitter and listener on the event bus. Each checks the event name
  // first: a bad name is ErrorKind::IllegalEventName, and nothing is delivered or registered.
  Result<> emit(std::string event, const nlohmann::json& payload) const;
  Result<> emit_to(const EventTarget& target, std::string event, const nlohmann::json& payload) const;
  Result<> emit_filter(std::string event, const nlohmann::json& payload, ListenerFilter filter) const;
  // The callback hears emissions of `event` that reach `target` (EventTarget::any() for all).
  Result<EventId> listen(std::string event, EventTarget target, NativeCallback callback) const;
  // An id that is not listening (any more) is ignored.
  void unlisten(EventId id) const;

  // Absent when no window of that label is registered (not yet, or no longer).
  [[nodiscard]] std::optional<Window> get_window(const std::string& label) const;

  // The application menu, shown by every window without a menu of its own (null when unset).
  [[nodiscard]] std::shared_ptr<menu::Item> menu() const;
  // Answers the previous application menu; windows created later get the new one too.
  Result<std::shared_ptr<menu::Item>> set_menu(std::shared_ptr<menu::Item> menu) const;
  // Absent when no web view of that label is registered.
  [[nodiscard]] std::optional<Webview> get_webview(const std::string& label) const;

  // The pointer's place on the desktop; from a worker it waits for the main thread's answer.
  Result<runtime::PhysicalPosition<double>> cursor_position() const {
    return from_runtime(runtime_.cursor_position());
  }
  // Absent means follow the desktop. A failure to post is of no consequence and is ignored.
  void set_theme(std::optional<runtime::Theme> theme) const { (void)runtime_.set_theme(theme); }

  // On the main thread the task runs at once; from any other it is queued (failing once the loop has ended).
  Result<> run_on_main_thread(util::UniqueFunction<void()> task) const {
    return from_runtime(runtime_.run_on_main_thread(std::move(task)));
  }
  // Whether the caller is on the thread that runs the event loop.
  [[nodiscard]] bool on_main_thread() const { return runtime_.context()->is_main_thread(); }

 private:
  std::shared_ptr<AppManager> manager_;
  runtime::DesktopRuntimeHandle runtime_;
};

}  // namespace kestu
