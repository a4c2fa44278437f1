#pragma once
// An application handle over the stand-in runtime, for tests that need the manager and the
// registries but not a built application.
#include <memory>

#include "app/test_runtime.hpp"
#include "core/app/app_handle.hpp"
#include "core/app/app_manager.hpp"

namespace kestu::testing {

struct TestApp {
  explicit TestApp(Context context = {})
      : runtime(TestRuntime::create()),
        manager(std::make_shared<AppManager>(std::move(context))),
        handle(manager, runtime->handle()) {}

  std::shared_ptr<TestRuntime> runtime;
  std::shared_ptr<AppManager> manager;
  AppHandle handle;
};

}  // namespace kestu::testing
