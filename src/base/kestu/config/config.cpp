#include "kestu/config/config.hpp"

namespace kestu {

nlohmann::json Config::plugin_config(const std::string& plugin) const {
  auto it = plugins.find(plugin);
  if (it == plugins.end()) return nullptr;
  return it->second;
}

}  // namespace kestu
