#include "tovra/commands.hpp"

#include "util/log.hpp"

namespace tovra {

bool handle_command(kestu::Invoke&) { return false; }

std::unique_ptr<kestu::Plugin> opener_plugin() {
  auto plugin = kestu::PluginBuilder("opener").try_build();
  if (!plugin) kestu::util::fatal("valid plugin");
  return std::move(*plugin);
}

}  // namespace tovra
