/*
 * Steps the zoom through a fixed table and keeps the chosen level in a small text file. Loading
 * passes the text through read_zoom_level(), which always yields a usable level and puts any
 * complaint in `warning` for load_zoom_level() to log.
 */
#include "tovra/service/zoom_steps.hpp"

#include <fmt/format.h>

#include <array>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

#include "kestu/util/atomic_file.hpp"
#include "kestu/util/log.hpp"

namespace tovra::service {

namespace {
// Must stay in ascending order: the searches below take the first match from either end, and the
// two ends serve as the limits for a level that is read.
constexpr std::array<double, 15> kLevels{0.3, 0.5, 0.67, 0.75, 0.8, 0.9, 1.0, 1.1, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0, 4.0};
// A level read back from a file may differ from its step in the last digits.
constexpr double kSlack = 0.005;
}  // namespace

double next_zoom_level(double current, ZoomKey key) {
  switch (key) {
    case ZoomKey::Reset:
      return 1.0;
    case ZoomKey::In:
      // The current level need not be a step: from 1.2, In gives 1.25 and Out gives 1.1. The slack
      // keeps a level a hair under 1.1 from stepping to 1.1 itself.
      for (double level : kLevels)
        if (level > current + kSlack) return level;
      return kLevels.back();
    case ZoomKey::Out:
      for (auto it = kLevels.rbegin(); it != kLevels.rend(); ++it)
        if (*it < current - kSlack) return *it;
      return kLevels.front();
  }
  return 1.0;
}

ZoomLevelRead read_zoom_level(std::string_view text) {
  // The file holds the number and a line break, as zoom_level_text writes it.
  if (text.ends_with('\n')) text.remove_suffix(1);
  double value = 0;
  // from_chars ignores the locale, so the decimal sign is always a point. Comparing `end` refuses
  // trailing text such as "1.5x".
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc{} || end != text.data() + text.size())
    return {1.0, "the zoom level is not a number; 1 is used"};
  // from_chars also accepts "inf" and "nan", which must not reach the range test.
  if (!std::isfinite(value) || value <= 0) return {1.0, fmt::format("the zoom level {} is unusable; 1 is used", value)};
  if (value < kLevels.front() || value > kLevels.back()) {
    const double nearest = value < kLevels.front() ? kLevels.front() : kLevels.back();
    return {nearest, fmt::format("the zoom level {} is out of range; {} is used", value, nearest)};
  }
  return {value, {}};
}

std::string zoom_level_text(double level) { return fmt::format("{}\n", level); }

double load_zoom_level(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return 1.0;
  std::ostringstream text;
  text << in.rdbuf();
  auto read = read_zoom_level(text.str());
  if (!read.warning.empty()) kestu::util::log_warn(fmt::format("{}: {}", file.string(), read.warning));
  return read.level;
}

kestu::Result<> save_zoom_level(const std::filesystem::path& file, double level) {
  if (auto r = kestu::util::write_file_atomically(file, zoom_level_text(level)); !r) return kestu::fail(kestu::ErrorKind::Io, r.error().message);
  return {};
}

}  // namespace tovra::service
