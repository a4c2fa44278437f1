#pragma once
// What the display side does with menus; the runtime installs the one implementation. Every
// call is made on the main thread. Native objects are passed untyped, as the runtime's
// requests hand them out (a GtkWindow and its vertical box), each with one reference: show_bar
// takes over both, popup the window's; remove_bar takes none.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "kestu/menu/item.hpp"

namespace kestu::menu {

// Reports a click on the item with that id.
using Activate = std::function<void(const std::string& item_id)>;

struct PopupPosition {
  double x = 0;
  double y = 0;
  bool physical = false;
};

class Presenter {
 public:
  virtual ~Presenter() = default;
  // Shows `menu` as the window's menu bar at the top of `box`, replacing any bar it had.
  virtual void show_bar(void* window, void* box, std::shared_ptr<Item> menu, Activate activate) = 0;
  // Takes the window's bar away, if it has one.
  virtual void remove_bar(void* window) = 0;
  // Gives back a reference that no call took over.
  virtual void release(void* native) = 0;
  // At `at` (relative to the window) or, without it, at the pointer.
  virtual void popup(void* window, std::shared_ptr<Item> menu, std::optional<PopupPosition> at, Activate activate) = 0;
};

// The runtime installs the presenter once; presenter() is null before that.
void set_presenter(std::shared_ptr<Presenter> presenter);
[[nodiscard]] std::shared_ptr<Presenter> presenter();

}  // namespace kestu::menu
