#pragma once
// Starting the desktop's handler for a URL or a file, detached from this program: the
// started process is a grandchild in a session of its own, with its standard streams on
// /dev/null, and it is never waited for. Only a failure to start is reported: the program
// is not found, or exec fails (seen through a close-on-exec pipe, so it is learnt rather
// than assumed). Arguments are handed over as argv, never through a shell.
#include <optional>
#include <string>
#include <vector>

#include "kestu/plugins/opener/error.hpp"

namespace kestu::opener {

// The program named "inAppBrowser" stands for the default handler.
inline constexpr std::string_view kInAppBrowser = "inAppBrowser";

// argv[0] is looked up on PATH unless it contains a "/".
[[nodiscard]] Result<> spawn_detached(const std::vector<std::string>& argv);

// `with` absent or "inAppBrowser": the first of xdg-open, gio open, gnome-open and kde-open
// that starts; otherwise the program `with` with the target as its one argument.
[[nodiscard]] Result<> open_target(const std::string& target, const std::optional<std::string>& with);

}  // namespace kestu::opener
