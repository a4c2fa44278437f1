/*
 * Turns the window's remembered place into one line of JSON and back, and decides whether a place
 * that was read can still be used. Loading reads the whole file, parses it and puts the file's
 * name in front of any parse error; saving hands the JSON text to the atomic writer. Parsing
 * checks only the form and the ranges, so a state that loads may still lie off screen or be tiny
 * until fits() has compared it with the monitors.
 */
#include "tovra/window_state.hpp"

#include <fmt/format.h>

#include <fstream>
#include <utility>
#include <nlohmann/json.hpp>
#include <sstream>

#include "kestu/util/atomic_file.hpp"

namespace tovra {

namespace {

constexpr std::uint32_t kSmallest = 200;
constexpr std::uint32_t kLargest = 1u << 15;

// Floats and strings are refused, even 3.0 or "3". A width of -1 is held signed, does not fit an
// unsigned T, and so is out of range instead of wrapping to a huge size.
template <class T>
std::expected<T, std::string> integer(const nlohmann::json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_number_integer()) return std::unexpected(fmt::format("`{}` is not an integer", key));
  // A number above the signed range is held unsigned, and read as signed it would wrap.
  const bool in_range = it->is_number_unsigned()
                            ? std::in_range<T>(it->get<std::uint64_t>())
                            : std::in_range<T>(it->get<std::int64_t>());
  if (!in_range) return std::unexpected(fmt::format("`{}` is out of range", key));
  return it->is_number_unsigned() ? static_cast<T>(it->get<std::uint64_t>()) : static_cast<T>(it->get<std::int64_t>());
}

}  // namespace

std::expected<WindowState, std::string> parse_window_state(std::string_view text) {
  // With exceptions turned off, damaged text gives a discarded value, which the next line turns
  // into an error.
  const auto json = nlohmann::json::parse(text, nullptr, false);
  if (json.is_discarded() || !json.is_object()) return std::unexpected("not a JSON object");
  WindowState s;
  auto x = integer<std::int32_t>(json, "x");
  auto y = integer<std::int32_t>(json, "y");
  auto w = integer<std::uint32_t>(json, "width");
  auto h = integer<std::uint32_t>(json, "height");
  for (const auto* r : {&x, &y}) if (!*r) return std::unexpected(r->error());
  for (const auto* r : {&w, &h}) if (!*r) return std::unexpected(r->error());
  s.x = *x;
  s.y = *y;
  s.width = *w;
  s.height = *h;
  if (s.width > kLargest || s.height > kLargest) return std::unexpected("the size is out of range");
  // A missing key leaves the default of false, but a value of another type fails the whole state.
  if (auto it = json.find("maximized"); it != json.end()) {
    if (!it->is_boolean()) return std::unexpected("`maximized` is not true or false");
    s.maximized = it->get<bool>();
  }
  return s;
}

std::string window_state_json(const WindowState& s) {
  return nlohmann::json{{"x", s.x}, {"y", s.y}, {"width", s.width}, {"height", s.height}, {"maximized", s.maximized}}
             .dump() +
         "\n";
}

bool fits(const WindowState& s, const std::vector<MonitorArea>& monitors) {
  if (s.width < kSmallest || s.height < kSmallest) return false;
  // In 64 bits the sums cannot overflow: x = 2147483647 with a width of 200 would wrap in 32 bits.
  const std::int64_t left = s.x, top = s.y, right = left + s.width, bottom = top + s.height;
  for (const auto& m : monitors) {
    const std::int64_t ml = m.x, mt = m.y, mr = ml + m.width, mb = mt + m.height;
    // Touching edges count as inside, so a window of 1920 at x = 0 fits a monitor of 1920. One
    // that spans two monitors fits neither.
    if (left >= ml && top >= mt && right <= mr && bottom <= mb) return true;
  }
  return false;
}

std::expected<WindowState, std::string> load_window_state(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::unexpected(fmt::format("cannot read {}", file.string()));
  std::ostringstream text;
  text << in.rdbuf();
  auto state = parse_window_state(text.str());
  if (!state) return std::unexpected(fmt::format("{} is damaged: {}", file.string(), state.error()));
  return state;
}

std::expected<void, std::string> save_window_state(const std::filesystem::path& file, const WindowState& state) {
  if (auto r = kestu::util::write_file_atomically(file, window_state_json(state)); !r)
    return std::unexpected(std::move(r.error().message));
  return {};
}

}  // namespace tovra
