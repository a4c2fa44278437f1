#pragma once
// Where menus are shown: the application menu, given to every window without a menu of its
// own, and each window's menu bar. The records are kept here; the bars are drawn by the
// presenter on the main thread.
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "kestu/manager/app_handle.hpp"
#include "kestu/error.hpp"
#include "kestu/manager/window.hpp"
#include "kestu/menu/item.hpp"
#include "kestu/menu/presenter.hpp"

namespace kestu::menu {

struct WindowMenu {
  std::shared_ptr<Item> menu;
  // True when the window shows the application menu rather than one set for it alone.
  bool app_wide = false;
};

// Managed state of the menu plugin. Every change posts a task that brings the window's bar in
// line with its slot as the slot is when the task runs, so changes racing from several threads
// end with the bar showing what the slot holds.
class MenuSlots {
 public:
  // Null when no application menu is set.
  [[nodiscard]] std::shared_ptr<Item> app_menu() const;
  // What the window shows now; absent for a window without a bar or not known here.
  [[nodiscard]] std::optional<WindowMenu> window_menu(const std::string& label) const;

  // Makes `menu` the application menu of every window that has no menu of its own; answers the
  // previous application menu.
  Result<std::shared_ptr<Item>> set_app_menu(const AppHandle& app, std::shared_ptr<Item> menu);
  // A menu for the window alone (null removes it); answers whatever the window showed before.
  Result<std::shared_ptr<Item>> set_window_menu(const Window& window, std::shared_ptr<Item> menu);
  // Answers the removed menu. A window that loses a menu of its own falls back to the
  // application menu; one that loses the application menu is left without a bar.
  Result<std::shared_ptr<Item>> remove_window_menu(const Window& window);
  // A new window shows `own` if given, otherwise the application menu, if there is one.
  Result<> window_created(const Window& window, std::shared_ptr<Item> own = nullptr);
  // Forgets the window's slot.
  void window_destroyed(const std::string& label);

 private:
  mutable std::mutex mutex_;
  std::shared_ptr<Item> app_menu_;
  std::map<std::string, WindowMenu> windows_;
};

// The slots of the application, managed on first use (the application menu can be set before
// the menu plugin is registered).
[[nodiscard]] std::shared_ptr<MenuSlots> slots_of(const AppHandle& app);

// Shows `menu` as a context menu of the window; activations go to the loop as menu events.
Result<> popup_menu(const Window& window, std::shared_ptr<Item> menu, std::optional<PopupPosition> at);

// What the presenter calls on a click: the item id posted to the loop as a menu event.
[[nodiscard]] Activate activation_for(const runtime::DesktopRuntimeHandle& runtime);

}  // namespace kestu::menu
