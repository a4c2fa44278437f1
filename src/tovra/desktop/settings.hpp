#pragma once
// What the person chose in the tray's menu, kept across starts in a small JSON file beside the
// window's place. Every choice is off until turned on, so a client nobody configured behaves
// as it always did. Outside a sandbox whether the client starts at login is not kept here: the
// autostart entry is itself the record.
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace tovra {

struct DesktopSettings {
  // The chat page's notifications are not shown (downloads still say when they are done).
  bool mute_notifications = false;
  // A close of the main window hides it while a tray icon can bring it back.
  bool keep_running = false;
  // In a Flatpak sandbox: what the Background portal last granted, which it cannot be asked.
  bool start_at_login = false;
  friend bool operator==(const DesktopSettings&, const DesktopSettings&) = default;
};

// Unknown keys are ignored, so that a later version's file still reads; a known key of the
// wrong type makes the file damaged.
[[nodiscard]] std::expected<DesktopSettings, std::string> parse_desktop_settings(std::string_view text);
// The settings file's text for `settings`.
[[nodiscard]] std::string desktop_settings_json(const DesktopSettings& settings);

// Absent: the defaults. Damaged or unreadable: the defaults too, and the reason in `problem`.
[[nodiscard]] DesktopSettings load_desktop_settings(const std::filesystem::path& file, std::string* problem = nullptr);
// Writes the settings file whole (never half-written); the error says why it could not.
[[nodiscard]] std::expected<void, std::string> save_desktop_settings(const std::filesystem::path& file,
                                                                     const DesktopSettings& settings);

}  // namespace tovra
