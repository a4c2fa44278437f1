#include "core/menu/slots.hpp"

#include "core/app/app_manager.hpp"
#include "core/runtime/messages.hpp"
#include "util/log.hpp"

namespace kestu::menu {

namespace {

std::mutex& presenter_mutex() {
  // Built on first use, so the presenter can be installed regardless of the order in which static
  // objects are initialised.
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
  // The result tells whether the task could be posted, not whether anything was drawn.
  return window.app_handle().run_on_main_thread([dispatcher, f = std::move(f)]() mutable {
    auto shown_by = presenter();
    // Checked before asking for the native objects: each comes with a reference, and without a
    // presenter nobody could give it back.
    if (!shown_by) return;
    auto native = dispatcher.get<runtime::wm::GtkWindow>();
    auto box = dispatcher.get<runtime::wm::GtkBox>();
    // If only one object was obtained, its reference must be given back here, since `f` will not
    // run to take it over.
    if (!native || !box || !*native) {
      if (native) shown_by->release(*native);
      if (box) shown_by->release(*box);
      util::log_warn("menu: the window's native objects are not there");
      return;
    }
    // From here `f` answers for both references and must hand over or release each exactly once.
    f(*shown_by, *native, *box);
  });
}

Result<> show_on(const Window& window, const std::shared_ptr<Item>& menu) {
  auto activate = activation_for(window.app_handle().runtime_handle());
  if (!menu) {
    return with_native_window(window, [](Presenter& p, void* native, void* box) {
      p.remove_bar(native);
      p.release(native);
      p.release(box);
    });
  }
  return with_native_window(window, [menu, activate](Presenter& p, void* native, void* box) {
    p.show_bar(native, box, menu, activate);
  });
}

}  // namespace

void set_presenter(std::shared_ptr<Presenter> p) {
  std::lock_guard lock(presenter_mutex());
  presenter_slot() = std::move(p);
}

std::shared_ptr<Presenter> presenter() {
  std::lock_guard lock(presenter_mutex());
  // Answers a copy of the pointer, so the presenter stays alive for the caller even if another one
  // is installed meanwhile.
  return presenter_slot();
}

Activate activation_for(const runtime::DesktopRuntimeHandle& runtime) {
  // The handle is copied into the callback, which may be called long after this function has
  // returned.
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

Result<std::shared_ptr<Item>> MenuSlots::set_window_menu(const Window& window, std::shared_ptr<Item> menu,
                                                         bool app_wide) {
  std::shared_ptr<Item> previous;
  {
    std::lock_guard lock(mutex_);
    auto& slot = windows_[window.label()];
    previous = std::exchange(slot.menu, menu);
    slot.app_wide = app_wide;
  }
  if (auto r = show_on(window, menu); !r) return fail(std::move(r.error()));
  return previous;
}

Result<std::shared_ptr<Item>> MenuSlots::remove_window_menu(const Window& window) {
  std::shared_ptr<Item> previous;
  {
    std::lock_guard lock(mutex_);
    const auto it = windows_.find(window.label());
    if (it == windows_.end()) return nullptr;
    previous = std::move(it->second.menu);
    windows_.erase(it);
  }
  if (auto r = show_on(window, nullptr); !r) return fail(std::move(r.error()));
  return previous;
}

Result<std::shared_ptr<Item>> MenuSlots::set_app_menu(const AppHandle& app, std::shared_ptr<Item> menu) {
  std::shared_ptr<Item> previous;
  {
    std::lock_guard lock(mutex_);
    previous = std::exchange(app_menu_, menu);
  }
  // Windows with a menu of their own keep it.
  for (const auto& window : app.manager().windows.snapshot()) {
    auto current = window_menu(window.label());
    if (current && !current->app_wide) continue;
    if (auto r = set_window_menu(window, menu, true); !r) return fail(std::move(r.error()));
  }
  return previous;
}

void MenuSlots::window_created(const Window& window) {
  auto menu = app_menu();
  if (!menu || window_menu(window.label())) return;
  (void)set_window_menu(window, std::move(menu), true);
}

void MenuSlots::window_destroyed(const std::string& label) {
  std::lock_guard lock(mutex_);
  // A record left behind would keep a later window with the same label from getting the
  // application menu in window_created.
  windows_.erase(label);
}

Result<> popup_menu(const Window& window, std::shared_ptr<Item> menu, std::optional<PopupPosition> at) {
  auto activate = activation_for(window.app_handle().runtime_handle());
  return with_native_window(window, [menu = std::move(menu), at, activate](Presenter& p, void* native, void* box) {
    // popup takes over only the window's reference, so the box's is given back here.
    p.release(box);
    p.popup(native, menu, at, activate);
  });
}

}  // namespace kestu::menu
