#include "kestu/plugins/plugin_builder.hpp"
#include "kestu/app/builder.hpp"
#include "kestu/plugins/channel/fetch.hpp"
#include "kestu/plugins/core_commands.hpp"
#include "kestu/util/log.hpp"

namespace kestu {

// The built-in command sets, in the order their scripts and commands are registered.
std::vector<std::unique_ptr<Plugin>> core_plugins() {
  std::vector<std::unique_ptr<Plugin>> out;
  out.push_back(commands::path_plugin());
  out.push_back(commands::event_plugin());
  out.push_back(commands::window_plugin());
  out.push_back(commands::webview_plugin());
  out.push_back(commands::app_plugin());
  out.push_back(commands::resources_plugin());
  out.push_back(commands::image_plugin());
  out.push_back(commands::menu_plugin());
  return out;
}

// Its command handler is the channel fetch (channels).
std::unique_ptr<Plugin> channel_plugin() {
  auto plugin = PluginBuilder(std::string(kChannelPluginName)).invoke_handler(channel_plugin_handler).try_build();
  if (!plugin) util::fatal("valid plugin");
  return std::move(*plugin);
}

}  // namespace kestu
