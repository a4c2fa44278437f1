#include "kestu/manager/menu_listeners.hpp"

#include "kestu/manager/app_manager.hpp"
#include "kestu/manager/window.hpp"
#include "kestu/util/task/boundary.hpp"

namespace kestu {

void Window::on_menu_event(std::function<void(const Window&, const std::string& menu_id)> listener) const {
  auto& state = app_.manager().state;
  state.emplace<menu::WindowMenuListeners>();
  state.try_get<menu::WindowMenuListeners>()->add(label_, std::move(listener));
}

namespace menu {

void WindowMenuListeners::add(const std::string& label, WindowMenuListener listener) {
  std::lock_guard lock(mutex_);
  listeners_[label].push_back(std::move(listener));
}

void WindowMenuListeners::deliver(const AppHandle& app, const std::string& menu_id) const {
  std::map<std::string, std::vector<WindowMenuListener>> copy;
  {
    std::lock_guard lock(mutex_);
    copy = listeners_;
  }
  for (const auto& [label, listeners] : copy) {
    auto window = app.get_window(label);
    if (!window) continue;
    for (const auto& listener : listeners)
      (void)util::guarded("window menu listener", [&] { listener(*window, menu_id); });
  }
}

void WindowMenuListeners::forget(const std::string& label) {
  std::lock_guard lock(mutex_);
  listeners_.erase(label);
}

}  // namespace menu
}  // namespace kestu
