/*
 * Forwards plugin registration and label lookups to the shared manager.
 */
#include "core/app/app_handle.hpp"

#include "core/app/app_manager.hpp"

namespace kestu {

Result<> AppHandle::plugin(std::unique_ptr<Plugin> plugin) const {
  std::lock_guard lock(manager_->plugins_mutex);
  // Runs under the plugins lock and before the move, so a plugin that fails to initialize never
  // enters the store.
  if (auto r = initialize_plugin(*plugin, *this, manager_->config().plugins); !r) return r;
  manager_->plugins.register_plugin(std::move(plugin));
  return {};
}

std::optional<Window> AppHandle::get_window(const std::string& label) const { return manager_->windows.get(label); }
std::optional<Webview> AppHandle::get_webview(const std::string& label) const {
  return manager_->webviews.get(label);
}

}  // namespace kestu
