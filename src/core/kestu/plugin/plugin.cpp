#include "kestu/plugin/plugin.hpp"

#include <algorithm>

#include <fmt/format.h>


namespace kestu {

void PluginStore::register_plugin(std::unique_ptr<Plugin> plugin) {
  std::erase_if(plugins_, [&](const auto& p) { return p->name() == plugin->name(); });
  plugins_.push_back(std::move(plugin));
}

Plugin* PluginStore::find(std::string_view name) const {
  auto it = std::find_if(plugins_.begin(), plugins_.end(), [&](const auto& p) { return p->name() == name; });
  return it == plugins_.end() ? nullptr : it->get();
}

Result<> initialize_plugin(Plugin& plugin, const AppHandle& app, const std::map<std::string, nlohmann::json>& config) {
  auto it = config.find(plugin.name());
  const nlohmann::json section = it == config.end() ? nlohmann::json(nullptr) : it->second;
  if (auto r = plugin.initialize(app, section); !r) return fail(Error::plugin_initialization(plugin.name(), r.error()));
  return {};
}

}  // namespace kestu
