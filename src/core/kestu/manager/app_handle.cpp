#include "kestu/manager/app_handle.hpp"

#include "kestu/manager/app_manager.hpp"
#include "kestu/event/name.hpp"

namespace kestu {

Result<> AppHandle::plugin(std::unique_ptr<Plugin> plugin) const {
  std::lock_guard lock(manager_->plugins_mutex);
  if (auto r = initialize_plugin(*plugin, *this, manager_->config().plugins); !r) return r;
  manager_->plugins.register_plugin(std::move(plugin));
  return {};
}

Result<> AppHandle::emit(std::string event, const nlohmann::json& payload) const {
  if (auto valid = check_event_name(event); !valid) return valid;
  return manager_->listeners.emit(std::move(event), payload);
}

Result<> AppHandle::emit_to(const EventTarget& target, std::string event, const nlohmann::json& payload) const {
  if (auto valid = check_event_name(event); !valid) return valid;
  return manager_->listeners.emit_to(target, std::move(event), payload);
}

Result<> AppHandle::emit_filter(std::string event, const nlohmann::json& payload, ListenerFilter filter) const {
  if (auto valid = check_event_name(event); !valid) return valid;
  return manager_->listeners.emit_filter(std::move(event), payload, std::move(filter));
}

Result<EventId> AppHandle::listen(std::string event, EventTarget target, NativeCallback callback) const {
  if (auto valid = check_event_name(event); !valid) return std::unexpected(std::move(valid.error()));
  return manager_->listeners.listen(std::move(event), std::move(target), std::move(callback));
}

void AppHandle::unlisten(EventId id) const { manager_->listeners.unlisten(id); }

std::optional<Window> AppHandle::get_window(const std::string& label) const { return manager_->windows.get(label); }
std::optional<Webview> AppHandle::get_webview(const std::string& label) const {
  return manager_->webviews.get(label);
}

}  // namespace kestu
