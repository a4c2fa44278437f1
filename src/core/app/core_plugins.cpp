/*
 * Builds the framework's own plugins through PluginBuilder. A failed build goes to util::fatal,
 * which must not return, because the result is dereferenced right after it.
 */
#include "core/app/builder.hpp"
#include "core/channel/fetch.hpp"
#include "util/log.hpp"

namespace kestu {

namespace {

std::unique_ptr<Plugin> named_plugin(std::string name) {
  auto plugin = PluginBuilder(std::move(name)).try_build();
  if (!plugin) util::fatal("valid plugin");
  return std::move(*plugin);
}

}  // namespace

std::vector<std::unique_ptr<Plugin>> core_plugins() {
  std::vector<std::unique_ptr<Plugin>> out;
  // These plugins carry a name and no command handler; the vector keeps the order of this list.
  for (const char* name : {"path", "event", "window", "webview", "app", "resources", "image", "menu"})
    out.push_back(named_plugin(name));
  return out;
}

// Its command handler is the channel fetch (channels).
std::unique_ptr<Plugin> channel_plugin() {
  auto plugin = PluginBuilder(std::string(kChannelPluginName)).invoke_handler(channel_plugin_handler).try_build();
  if (!plugin) util::fatal("valid plugin");
  return std::move(*plugin);
}

}  // namespace kestu
