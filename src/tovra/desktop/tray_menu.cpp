/*
 * Turns the user's choices into the tray menu's rows and an unread marker into tooltip text,
 * keeping no state between calls.
 */
#include "tovra/desktop/tray_menu.hpp"

#include <fmt/format.h>

namespace tovra {

std::vector<TrayMenuEntry> tray_menu(const TrayChoices& c) {
  // Ids and order are fixed; only the check marks of 3, 4 and 5 vary.
  return {
      {1, "Show Tovra", false, std::nullopt, TrayAction::Show},
      {2, "", true, std::nullopt, std::nullopt},
      {3, "Mute notifications", false, c.mute_notifications, TrayAction::ToggleMute},
      {4, "Start at login", false, c.start_at_login, TrayAction::ToggleStartAtLogin},
      {5, "Keep running when the window is closed", false, c.keep_running, TrayAction::ToggleKeepRunning},
      {6, "", true, std::nullopt, std::nullopt},
      {7, "Quit", false, std::nullopt, TrayAction::Quit},
  };
}

std::string unread_description(const Unread& unread) {
  // A zero or negative count falls through, so count 0 with urgent set reads "Unread messages".
  if (unread.count && *unread.count > 0)
    return *unread.count == 1 ? std::string("1 unread message") : fmt::format("{} unread messages", *unread.count);
  if (unread.urgent) return "Unread messages";
  return "No unread messages";
}

}  // namespace tovra
