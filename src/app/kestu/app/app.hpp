#pragma once
// The built application, and the run that hands the main thread to the event loop.
#include <functional>
#include <memory>
#include <optional>

#include "kestu/manager/app_handle.hpp"
#include "kestu/plugin/run_event.hpp"
#include "kestu/desktop/runtime.hpp"

namespace kestu {

using RunCallback = std::function<void(const AppHandle&, const RunEvent&)>;

class App {
 public:
  using SetupHook = std::function<std::expected<void, std::string>(App&)>;

  // Made by Builder::build(), which has wired the manager and the runtime behind the handle.
  App(std::shared_ptr<runtime::Runtime> runtime, std::optional<SetupHook> setup, AppHandle handle)
      : runtime_(std::move(runtime)), setup_(std::move(setup)), handle_(std::move(handle)) {}

  // The handle setup hooks and plugins keep; copies of it stay valid until exit.
  [[nodiscard]] const AppHandle& handle() const { return handle_; }

  // Never returns: the process ends inside the runtime when the loop does.
  [[noreturn]] void run(RunCallback callback) &&;

  // Creates the configured windows and runs the setup hook once.
  Result<> setup();

 private:
  std::shared_ptr<runtime::Runtime> runtime_;
  std::optional<SetupHook> setup_;
  AppHandle handle_;
};

// One runtime event, delivered: registries, menu listeners, plugins, then the callback.
void on_event_loop_event(const AppHandle& app, const RunEvent& event, const RunCallback& callback);

// Closes every resource still open, application table first.
void cleanup_before_exit(const AppHandle& app);

}  // namespace kestu
