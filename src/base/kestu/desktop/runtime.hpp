#pragma once
// The event loop as the application layer drives it. The GTK runtime is the real one; tests
// may provide their own.
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "kestu/desktop/handle.hpp"

namespace kestu::runtime {

struct InitArgs {
  // Registers the desktop application under this id; absent: no id.
  std::optional<std::string> application_id;
  // Allows creating the event loop on a thread other than the process's main thread.
  bool any_thread = false;
  // How the application names itself to automation sessions.
  std::string application_name;
  std::array<unsigned, 3> application_version{0, 0, 0};
};

using RunEventHandler = std::function<void(RunEvent)>;

class Runtime {
 public:
  virtual ~Runtime() = default;
  // A handle for any thread; copies share the runtime's context.
  [[nodiscard]] virtual DesktopRuntimeHandle handle() = 0;
  // Takes over the calling thread until the loop exits, then ends the process with its status.
  [[noreturn]] virtual void run(RunEventHandler handler) = 0;
};

using RuntimeFactory = std::function<Result<std::shared_ptr<Runtime>>(const InitArgs&)>;

}  // namespace kestu::runtime
