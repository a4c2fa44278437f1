#pragma once
// The tray icon as a StatusNotifierItem spoken over GDBus, with its menu over the
// com.canonical.dbusmenu protocol. It is shown only while a StatusNotifierWatcher is on the
// session bus: the item registers with each watcher that appears and counts as gone when the
// watcher leaves. Main thread only (its bus callbacks run on the default main context).
#include <functional>
#include <memory>
#include <string>

#include "tovra/desktop/tray_menu.hpp"

namespace tovra {

class StatusNotifier {
 public:
  struct Hooks {
    // A click on the item itself, or its menu's entries.
    std::function<void(TrayAction)> action;
    // The tray appeared (a watcher took the item) or went away.
    std::function<void(bool shown)> shown;
  };
  // `id` is the item's identifier (the application's), `icon_name` its themed icon.
  StatusNotifier(std::string id, std::string title, std::string icon_name, TrayChoices choices, Hooks hooks);
  ~StatusNotifier();
  StatusNotifier(const StatusNotifier&) = delete;
  StatusNotifier& operator=(const StatusNotifier&) = delete;

  // Puts the item on the session bus and follows the watcher; false without a session bus.
  bool start();
  // Whether a tray (a StatusNotifierWatcher) shows the item now.
  [[nodiscard]] bool shown() const;
  // The menu's check marks from these choices; a shown menu is told it changed.
  void set_choices(const TrayChoices& choices);
  // The icon and tooltip from this unread marker; an unchanged marker sends nothing.
  void set_unread(const Unread& unread);

  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace tovra
