#include "kestu/plugins/command_plugin.hpp"

#include "kestu/plugins/plugin_builder.hpp"
#include "kestu/util/log.hpp"

namespace kestu::commands {

std::unique_ptr<Plugin> command_plugin(std::string name, CommandSet set, std::optional<std::string> script,
                                       std::optional<KestuPlugin::SetupHook> setup) {
  PluginBuilder builder(std::move(name));
  builder.invoke_handler(std::move(set).handler());
  if (script) builder.js_init_script(std::move(*script));
  if (setup) builder.setup(std::move(*setup));
  auto plugin = builder.try_build();
  if (!plugin) util::fatal("valid plugin");
  return std::move(*plugin);
}

}  // namespace kestu::commands
