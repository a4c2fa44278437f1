/*
 * Turns the three tray choices into JSON text and back, and reads and writes them as a file.
 * Loading passes each key through `read_flag` and is all or nothing: one bad value gives up the
 * whole file for the defaults. Saving builds the full text first and hands it to the atomic
 * writer.
 */
#include "tovra/desktop/settings.hpp"

#include <fmt/format.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "kestu/util/atomic_file.hpp"

namespace tovra {

namespace {

// Files already written use these keys; under a new name an old entry would count as unknown and
// its choice would fall back to off.
constexpr const char* kMute = "muteNotifications";
constexpr const char* kKeepRunning = "keepRunning";
constexpr const char* kStartAtLogin = "startAtLogin";

// Leaves `out` alone when the key is absent, so the caller's default stands. For `{"keepRunning":
// 1}` the value is a number, not a boolean, and the error names the key.
std::expected<void, std::string> read_flag(const nlohmann::json& object, const char* key, bool& out) {
  auto it = object.find(key);
  if (it == object.end()) return {};
  if (!it->is_boolean()) return std::unexpected(fmt::format("\"{}\" is not true or false", key));
  out = it->get<bool>();
  return {};
}

}  // namespace

std::expected<DesktopSettings, std::string> parse_desktop_settings(std::string_view text) {
  // With exceptions turned off, malformed text gives a discarded value, which the next line tests.
  auto json = nlohmann::json::parse(text, nullptr, false);
  if (json.is_discarded() || !json.is_object()) return std::unexpected(std::string("not a JSON object"));
  DesktopSettings settings;
  if (auto r = read_flag(json, kMute, settings.mute_notifications); !r) return std::unexpected(r.error());
  if (auto r = read_flag(json, kKeepRunning, settings.keep_running); !r) return std::unexpected(r.error());
  if (auto r = read_flag(json, kStartAtLogin, settings.start_at_login); !r) return std::unexpected(r.error());
  return settings;
}

std::string desktop_settings_json(const DesktopSettings& settings) {
  nlohmann::json json = {{kMute, settings.mute_notifications}, {kKeepRunning, settings.keep_running},
                         {kStartAtLogin, settings.start_at_login}};
  return json.dump(2) + "\n";
}

DesktopSettings load_desktop_settings(const std::filesystem::path& file, std::string* problem) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::error_code ec;
    // A missing file is the normal first start and reports nothing. The overload with `ec` does
    // not throw when the lookup itself fails.
    if (problem && std::filesystem::exists(file, ec)) *problem = fmt::format("{} cannot be read", file.string());
    return {};
  }
  std::stringstream text;
  text << in.rdbuf();
  auto parsed = parse_desktop_settings(text.str());
  if (!parsed) {
    if (problem) *problem = fmt::format("{} is damaged: {}", file.string(), parsed.error());
    return {};
  }
  return *parsed;
}

std::expected<void, std::string> save_desktop_settings(const std::filesystem::path& file,
                                                       const DesktopSettings& settings) {
  if (auto r = kestu::util::write_file_atomically(file, desktop_settings_json(settings)); !r)
    return std::unexpected(std::move(r.error().message));
  return {};
}

}  // namespace tovra
