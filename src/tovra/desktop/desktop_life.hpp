#pragma once
// The client's life on the desktop beside its window: the tray icon and its menu, the choice
// to keep running when the window is closed, muted notifications and the start at login. All
// of it is off until the person turns it on, so without a tray (no StatusNotifierWatcher on the
// session bus) or untouched settings the client behaves as it always did: closing the last
// window ends it with status 0. Main thread only.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "kestu/manager/app_manager.hpp"
#include "tovra/desktop/settings.hpp"
#include "tovra/desktop/status_notifier.hpp"

namespace kestu {
class Builder;
}  // namespace kestu

namespace tovra {

class DesktopLife {
 public:
  struct Paths {
    std::filesystem::path settings;   // the choices' file
    std::filesystem::path autostart;  // the autostart entry
  };
  struct Names {
    std::string identifier;        // the tray item's id
    std::string application_name;  // its title, and the autostart entry's name
    std::string icon_name;         // the themed icon
  };
  DesktopLife(Paths paths, Names names);
  ~DesktopLife();
  DesktopLife(const DesktopLife&) = delete;
  DesktopLife& operator=(const DesktopLife&) = delete;

  // The window listener that turns a close into a hide while the client keeps running.
  static void install(kestu::Builder& builder, std::shared_ptr<DesktopLife> self);
  // In the setup hook: puts the tray on the bus. `show` brings the main window forward and
  // `quit` ends the program as a session's end does.
  void start(std::function<void()> show, std::function<void()> quit);

  // The chat page's unread marker (from the runtime's badge hook).
  void unread_changed(std::optional<std::int64_t> count, bool urgent);
  // The person quits (Ctrl+Q): the main window's next close ends it even while the client
  // keeps running in the tray.
  void quitting() { quitting_ = true; }
  // Whether the person muted notifications from the tray's menu.
  [[nodiscard]] bool notifications_muted() const { return settings_.mute_notifications; }

 private:
  void window_event(const kestu::Window& window, const kestu::WindowEvent& event);
  void act(TrayAction action);
  void tray_shown(bool shown);
  void save();
  [[nodiscard]] TrayChoices choices() const;

  Paths paths_;
  Names names_;
  DesktopSettings settings_;
  std::unique_ptr<StatusNotifier> tray_;
  Unread unread_;
  std::function<void()> show_;
  std::function<void()> quit_;
  // The main window was hidden by a close (not by a --background start): it comes back if the
  // tray that could show it goes away. A window already shown again is only raised then.
  bool hidden_by_close_ = false;
  // A toggle of the start at login whose answer (the portal's) is still to come.
  bool autostart_pending_ = false;
  // A quit asked for the close requests that follow it.
  bool quitting_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tovra
