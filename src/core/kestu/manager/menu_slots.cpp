#include "kestu/manager/menu_slots.hpp"

#include "kestu/manager/app_manager.hpp"
#include "kestu/desktop/messages.hpp"
#include "kestu/util/log.hpp"

namespace kestu::menu {

namespace {

std::mutex& presenter_mutex() {
  static std::mutex m;
  return m;
}
std::shared_ptr<Presenter>& presenter_slot() {
  static std::shared_ptr<Presenter> p;
  return p;
}

// Runs `f(presenter, native window, native box)` on the main thread. Failures inside the task
// (a window already gone, no presenter) leave nothing to do.
template <class F>
Result<> with_native_window(const Window& window, F f) {
  auto dispatcher = window.dispatcher();
  return window.app_handle().run_on_main_thread([dispatcher, f = std::move(f)]() mutable {
    auto shown_by = presenter();
    if (!shown_by) return;
    auto native = dispatcher.get<runtime::wm::GtkWindow>();
    auto box = dispatcher.get<runtime::wm::GtkBox>();
    if (!native || !box || !*native) {
      if (native) shown_by->release(*native);
      if (box) shown_by->release(*box);
      util::log_warn("menu: the window's native objects are not there");
      return;
    }
    f(*shown_by, *native, *box);
  });
}

// Shows what the window's slot holds when the task runs, or takes the bar away when it holds
// nothing, so the last of several racing changes is the one drawn.
Result<> show_current(const Window& window) {
  auto activate = activation_for(window.app_handle().runtime_handle());
  return with_native_window(window, [window, activate](Presenter& p, void* native, void* box) {
    auto current = slots_of(window.app_handle())->window_menu(window.label());
    if (current && current->menu) return p.show_bar(native, box, current->menu, activate);
    p.remove_bar(native);
    p.release(native);
    p.release(box);
  });
}

}  // namespace

void set_presenter(std::shared_ptr<Presenter> p) {
  std::lock_guard lock(presenter_mutex());
  presenter_slot() = std::move(p);
}

std::shared_ptr<Presenter> presenter() {
  std::lock_guard lock(presenter_mutex());
  return presenter_slot();
}

Activate activation_for(const runtime::DesktopRuntimeHandle& runtime) {
  return [runtime](const std::string& id) {
    // A loop that has ended has nobody to tell.
    (void)runtime.send_event(runtime::EventLoopMessage{id});
  };
}

std::shared_ptr<Item> MenuSlots::app_menu() const {
  std::lock_guard lock(mutex_);
  return app_menu_;
}

std::optional<WindowMenu> MenuSlots::window_menu(const std::string& label) const {
  std::lock_guard lock(mutex_);
  const auto it = windows_.find(label);
  if (it == windows_.end()) return std::nullopt;
  return it->second;
}

std::shared_ptr<MenuSlots> slots_of(const AppHandle& app) {
  auto& state = app.manager().state;
  (void)state.emplace<MenuSlots>();
  return state.try_get<MenuSlots>();
}

Result<std::shared_ptr<Item>> MenuSlots::set_window_menu(const Window& window, std::shared_ptr<Item> menu) {
  if (!menu) return remove_window_menu(window);
  std::shared_ptr<Item> previous;
  {
    std::lock_guard lock(mutex_);
    previous = std::exchange(windows_[window.label()], WindowMenu{std::move(menu), false}).menu;
  }
  if (auto r = show_current(window); !r) return fail(std::move(r.error()));
  return previous;
}

Result<std::shared_ptr<Item>> MenuSlots::remove_window_menu(const Window& window) {
  std::shared_ptr<Item> previous;
  {
    std::lock_guard lock(mutex_);
    const auto it = windows_.find(window.label());
    if (it == windows_.end()) return nullptr;
    previous = std::move(it->second.menu);
    if (!it->second.app_wide && app_menu_)
      it->second = WindowMenu{app_menu_, true};
    else
      windows_.erase(it);
  }
  if (auto r = show_current(window); !r) return fail(std::move(r.error()));
  return previous;
}

Result<std::shared_ptr<Item>> MenuSlots::set_app_menu(const AppHandle& app, std::shared_ptr<Item> menu) {
  std::shared_ptr<Item> previous;
  {
    std::lock_guard lock(mutex_);
    previous = std::exchange(app_menu_, menu);
  }
  // Taken after the exchange: a window registered too late to be in it reads the new menu when
  // it is created.
  for (const auto& window : app.manager().windows.snapshot()) {
    {
      std::lock_guard lock(mutex_);
      const auto it = windows_.find(window.label());
      // Windows with a menu of their own keep it.
      if (it != windows_.end() && !it->second.app_wide) continue;
      if (menu)
        windows_.insert_or_assign(window.label(), WindowMenu{menu, true});
      else if (it != windows_.end())
        windows_.erase(it);
    }
    if (auto r = show_current(window); !r) return fail(std::move(r.error()));
  }
  return previous;
}

Result<> MenuSlots::window_created(const Window& window, std::shared_ptr<Item> own) {
  {
    std::lock_guard lock(mutex_);
    if (own)
      windows_.insert_or_assign(window.label(), WindowMenu{std::move(own), false});
    else if (app_menu_ && !windows_.contains(window.label()))
      windows_.emplace(window.label(), WindowMenu{app_menu_, true});
    else
      return {};
  }
  return show_current(window);
}

void MenuSlots::window_destroyed(const std::string& label) {
  std::lock_guard lock(mutex_);
  windows_.erase(label);
}

Result<> popup_menu(const Window& window, std::shared_ptr<Item> menu, std::optional<PopupPosition> at) {
  auto activate = activation_for(window.app_handle().runtime_handle());
  return with_native_window(window, [menu = std::move(menu), at, activate](Presenter& p, void* native, void* box) {
    p.release(box);
    p.popup(native, menu, at, activate);
  });
}

}  // namespace kestu::menu
