#pragma once
// The zoom levels Ctrl+plus and Ctrl+minus step through, as desktop browsers have them, and the
// file that keeps the level for the next start.
#include <filesystem>
#include <string>
#include <string_view>

#include "kestu/error.hpp"

namespace tovra::service {

enum class ZoomKey { In, Out, Reset };

// The next step up or down from `current` (staying at the last one), or 1 for Reset.
[[nodiscard]] double next_zoom_level(double current, ZoomKey key);

// The level that the zoom-level file's text gives, always one the page can be laid out at: a
// level outside the steps' range is taken as the nearest end of it, and a text that is no
// positive finite number as 1. `warning` says what was wrong (empty when nothing was).
struct ZoomLevelRead {
  double level = 1.0;
  std::string warning;
};
// Reads the zoom-level file's text as above.
[[nodiscard]] ZoomLevelRead read_zoom_level(std::string_view text);
// The file's text for `level`: the number and a line break.
[[nodiscard]] std::string zoom_level_text(double level);

// The file's level, 1 without a file; a file that had to be mended is warned about.
[[nodiscard]] double load_zoom_level(const std::filesystem::path& file);
// Written atomically, so a crash leaves the old level or the new one; a failure is ErrorKind::Io.
kestu::Result<> save_zoom_level(const std::filesystem::path& file, double level);

}  // namespace tovra::service
