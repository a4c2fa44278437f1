#pragma once
// What the desktop grants Tovra's own chat service beyond the page's commands: desktop
// notifications, the unread badge, zoom, downloads, media devices, spell checking and dropped
// files, decided natively and only for the service's origin. The client's native part; no
// GTK types cross this header.
#include <filesystem>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "kestu/desktop/runtime.hpp"
#include "tovra/service/permission_memory.hpp"

namespace tovra::native {

struct ServiceConfig {
  // "https://host[:port]": the one origin trusted with the features.
  std::string origin;
  // Where the zoom level and the answers about media devices are kept.
  std::filesystem::path data_directory;
  // Where the person's choices are kept: the spelling languages and the added words. Empty:
  // they last until the program ends.
  std::filesystem::path config_directory;
  // The answers about media devices (main thread only). The application holds them too, so
  // that a `--reset-permissions` reaching the running client makes it forget them. Empty: they
  // are read from the data directory.
  std::shared_ptr<service::PermissionMemory> permissions;
  // The launcher entry ("Tovra.desktop") that badge and progress updates name.
  std::string desktop_entry;
  // The application's name and icon name as desktop notifications show them.
  std::string application_name;
  std::string icon_name;
  // The mark as PNG images, smallest first, for windows where the icon theme lacks `icon_name`
  // (a client run from its build tree); read-only data that outlives the runtime.
  std::vector<std::span<const std::uint8_t>> icon_pngs;
  // The start page's background ("#000000"), shown by a new window before its page paints.
  std::string background;
  // The window whose chat page owns the launcher's unread count and urgency; pop-ups and
  // other windows of the service leave them alone.
  std::string main_window = "main";
  // A finished download's "Open" and "Show in folder" notification actions. Empty: the
  // desktop's default handler (GIO) opens the file or its folder.
  std::function<void(const std::string& path)> open_file;
  std::function<void(const std::string& path)> reveal_file;
  // The main window's unread marker each time it changes (a count, or unread messages without
  // one when `urgent`), for the application's own indicators beside the launcher's. Main thread.
  std::function<void(std::optional<std::int64_t> count, bool urgent)> unread_changed;
  // Whether the chat page's notifications are held back (the person muted them); a muted one is
  // not shown and asks for no attention. Main thread.
  std::function<bool()> notifications_muted;
  // Told when the person quits (Ctrl+Q), just before every window is asked to close, so that a
  // close that would only hide the window ends the program instead. Main thread.
  std::function<void()> quitting;
};

// The desktop runtime with the service's features in place.
[[nodiscard]] kestu::runtime::RuntimeFactory service_runtime(std::shared_ptr<const ServiceConfig> config);

}  // namespace tovra::native
