#pragma once
// The user's standard directories by the XDG base-directory and
// user-directories conventions. Nothing is cached: each call reads the
// environment (and for user directories the user-dirs.dirs file) afresh, and
// nothing is created or checked on disk.
//
// An XDG variable that is unset, empty or holds a relative path is ignored,
// as the convention requires, and the default under the home directory is
// used. A lookup that cannot be answered gives nullopt.
#include <filesystem>
#include <optional>
#include <string_view>

#include "kestu/util/error.hpp"

namespace kestu::util::xdg {

using Path = std::filesystem::path;

// HOME when set and not empty, else the user database's entry.
[[nodiscard]] std::optional<Path> home_dir();

[[nodiscard]] std::optional<Path> data_home();    // XDG_DATA_HOME, else ~/.local/share
[[nodiscard]] std::optional<Path> config_home();  // XDG_CONFIG_HOME, else ~/.config
[[nodiscard]] std::optional<Path> cache_home();   // XDG_CACHE_HOME, else ~/.cache
[[nodiscard]] std::optional<Path> bin_home();     // XDG_BIN_HOME, else ~/.local/bin
[[nodiscard]] std::optional<Path> font_dir();     // data_home()/fonts
[[nodiscard]] std::optional<Path> runtime_dir();  // XDG_RUNTIME_DIR; there is no fallback

// TMPDIR when set and not empty, else /tmp.
[[nodiscard]] Path temp_dir();

enum class UserDir { Desktop, Documents, Download, Music, Pictures, PublicShare, Templates, Videos };

// The entry XDG_<NAME>_DIR of user-dirs.dirs in config_home(); nullopt when
// the file or the entry is missing or the entry is not a usable path.
[[nodiscard]] std::optional<Path> user_dir(UserDir dir);

// The parser behind user_dir(), over the file's text: the last valid
// assignment of `key` (for example "XDG_DOWNLOAD_DIR") wins. Values are
// "$HOME/...", "$HOME" or absolute, in double quotes, with backslash escapes.
[[nodiscard]] std::optional<Path> parse_user_dirs(std::string_view contents, std::string_view key,
                                                  const std::optional<Path>& home);

// The canonical path of the running executable.
[[nodiscard]] Result<Path> current_executable();

}  // namespace kestu::util::xdg
