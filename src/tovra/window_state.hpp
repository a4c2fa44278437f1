#pragma once
// Where the user left the main window: a small JSON file under the config directory, written
// whole under another name and renamed, so a reader never sees half of one.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tovra {

// Physical pixels; the position is the outer (frame) position, the size the inner size.
struct WindowState {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool maximized = false;
  friend bool operator==(const WindowState&, const WindowState&) = default;
};

struct MonitorArea {
  std::int32_t x, y;
  std::uint32_t width, height;
};

[[nodiscard]] std::expected<WindowState, std::string> parse_window_state(std::string_view text);
[[nodiscard]] std::string window_state_json(const WindowState& state);

// True when the whole window lies on one of the monitors (a monitor that was unplugged, or a
// resolution that shrank, puts it off screen) and is not smaller than a usable window.
[[nodiscard]] bool fits(const WindowState& state, const std::vector<MonitorArea>& monitors);

// The file, or why it is not usable (absent, unreadable or damaged).
[[nodiscard]] std::expected<WindowState, std::string> load_window_state(const std::filesystem::path& file);
[[nodiscard]] std::expected<void, std::string> save_window_state(const std::filesystem::path& file,
                                                                 const WindowState& state);

}  // namespace tovra
