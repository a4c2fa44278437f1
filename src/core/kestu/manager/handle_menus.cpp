// The menus of the application and window handles, kept in the menu slots.
#include "kestu/manager/app_handle.hpp"
#include "kestu/manager/window.hpp"
#include "kestu/manager/menu_slots.hpp"

namespace kestu {

std::shared_ptr<menu::Item> AppHandle::menu() const { return menu::slots_of(*this)->app_menu(); }

Result<std::shared_ptr<menu::Item>> AppHandle::set_menu(std::shared_ptr<menu::Item> menu) const {
  return menu::slots_of(*this)->set_app_menu(*this, std::move(menu));
}

std::shared_ptr<menu::Item> Window::menu() const {
  auto slot = menu::slots_of(app_)->window_menu(label_);
  return slot ? slot->menu : nullptr;
}

bool Window::has_app_wide_menu() const {
  auto slot = menu::slots_of(app_)->window_menu(label_);
  return slot && slot->app_wide;
}

Result<std::shared_ptr<menu::Item>> Window::set_menu(std::shared_ptr<menu::Item> menu) const {
  return menu::slots_of(app_)->set_window_menu(*this, std::move(menu));
}

Result<std::shared_ptr<menu::Item>> Window::remove_menu() const { return menu::slots_of(app_)->remove_window_menu(*this); }

}  // namespace kestu
