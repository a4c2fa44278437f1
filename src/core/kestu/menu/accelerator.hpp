#pragma once
// Keyboard shortcuts of menu items, written as text: modifiers first, then one key, joined by
// "+" ("CmdOrCtrl+Shift+K"); case-insensitive, spaces around "+" allowed.
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace kestu::menu {

enum Modifier : std::uint8_t { kAlt = 1, kControl = 2, kShift = 4, kSuper = 8 };

struct Accelerator {
  std::uint8_t modifiers = 0;
  // The key as written after the modifiers, upper-cased ("K", "F5", "DELETE").
  std::string key;
  friend bool operator==(const Accelerator&, const Accelerator&) = default;
};

// A malformed text fails with a message beginning "Invalid accelerator format: " or
// "Found empty token while parsing accelerator: ".
[[nodiscard]] std::expected<Accelerator, std::string> parse_accelerator(std::string_view text);

}  // namespace kestu::menu
