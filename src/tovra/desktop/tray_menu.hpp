#pragma once
// The tray's menu and tooltip as the menu protocol and the item carry them, apart from the bus:
// which entries there are, with which labels and check marks, and what a count of unread
// messages reads as.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tovra {

enum class TrayAction { Show, ToggleMute, ToggleStartAtLogin, ToggleKeepRunning, Quit };

struct TrayChoices {
  bool mute_notifications = false;
  bool start_at_login = false;
  bool keep_running = false;
};

struct TrayMenuEntry {
  std::int32_t id;  // the menu protocol's item id; 0 is the root
  std::string label;
  bool separator = false;
  std::optional<bool> checked;  // a check mark's state; none for a plain entry
  std::optional<TrayAction> action;
};

// In the order shown.
[[nodiscard]] std::vector<TrayMenuEntry> tray_menu(const TrayChoices& choices);

// The unread marker the chat page's title carries: a count, or unread messages without one.
struct Unread {
  std::optional<std::int64_t> count;
  bool urgent = false;
  friend bool operator==(const Unread&, const Unread&) = default;
  // Whether there is anything unread at all.
  [[nodiscard]] bool any() const { return (count && *count > 0) || urgent; }
};

// The tooltip's text under the application's name: "3 unread messages", "Unread messages",
// or "No unread messages".
[[nodiscard]] std::string unread_description(const Unread& unread);

}  // namespace tovra
