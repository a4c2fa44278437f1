#pragma once
// An application handle over the stand-in runtime, for tests that need the manager and the
// registries but not a built application.
#include <memory>

#include "support/test_runtime.hpp"
#include "kestu/manager/app_handle.hpp"
#include "kestu/manager/app_manager.hpp"

namespace kestu::testing {

// The manager lives until the process ends: windows and plugins hold handles on it, and the
// stand-in's listeners hold windows. A test that drops its application breaks those cycles
// here so that leak checking sees only real leaks.
inline void release(const AppHandle& app, TestRuntime& runtime) {
  AppManager& manager = app.manager();
  {
    std::lock_guard lock(manager.plugins_mutex);
    manager.plugins.plugins().clear();
  }
  for (const auto& window : manager.windows.snapshot()) manager.windows.remove(window.label());
  for (const auto& webview : manager.webviews.snapshot()) manager.webviews.remove(webview.label());
  manager.uri_scheme_protocols.clear();
  manager.window_event_listeners.clear();
  manager.menu_event_listeners.clear();
  runtime.windows.clear();
  runtime.close_loop();
}

struct TestApp {
  explicit TestApp(Context context = {})
      : runtime(TestRuntime::create()),
        manager(std::make_shared<AppManager>(std::move(context))),
        handle(manager, runtime->handle()) {}
  TestApp(const TestApp&) = delete;
  TestApp& operator=(const TestApp&) = delete;
  ~TestApp() { release(handle, *runtime); }

  std::shared_ptr<TestRuntime> runtime;
  std::shared_ptr<AppManager> manager;
  AppHandle handle;
};

}  // namespace kestu::testing
