#pragma once
// Starting at login: an XDG autostart entry of the user's, which starts the client with its
// window hidden; inside a Flatpak sandbox, where the host's autostart folder is out of reach,
// the Background portal is asked to do the same.
#include <expected>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace tovra {

// The autostart entry's text: the desktop entry's name and icon, started with --background.
[[nodiscard]] std::string autostart_entry(std::string_view application_name, std::string_view icon_name);
// $XDG_CONFIG_HOME/autostart/<desktop entry>.
[[nodiscard]] std::filesystem::path autostart_file(const std::filesystem::path& config_home,
                                                   std::string_view desktop_entry);

// Whether this process runs in a Flatpak sandbox.
[[nodiscard]] bool in_flatpak_sandbox();

// Writes or removes the entry; in a sandbox asks the portal and calls `done` with its answer
// (true when the desktop will start the client at login). Outside one `done` is called at once.
// Main thread.
void set_start_at_login(bool enabled, std::string_view application_name, std::string_view icon_name,
                        const std::filesystem::path& entry, std::function<void(std::expected<bool, std::string>)> done);

}  // namespace tovra
