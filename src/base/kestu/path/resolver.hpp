#pragma once
// Turning a base directory, and a path below it, into an absolute path. Nothing is created
// or checked on disk but the candidates of the resource-directory rule; the environment and
// user-dirs.dirs are read afresh at each call.
#include <optional>
#include <string>
#include <string_view>

#include "kestu/error.hpp"
#include "kestu/path/base_directory.hpp"
#include "kestu/util/error.hpp"

namespace kestu::path {

// The file whose presence marks an executable directory of a development build tree: the
// resources are then the files beside the program.
inline constexpr std::string_view kDevTreeMarker = ".kestu-build-tree";

// What the directories depend on beside the environment.
struct PathContext {
  std::string identifier;  // joined to the App* directories
  std::string app_name;    // names the resource directory
  std::optional<std::string> appdir;  // APPDIR as the process started with it
};

// The resource directory of a program at `executable` (Linux rules): beside it in a
// development tree, else ../lib/<name> if it exists, else /usr/lib/<name> (below APPDIR when
// that is set).
[[nodiscard]] Result<std::string> resource_dir(const util::Result<std::string>& executable,
                                               std::string_view app_name, const std::optional<std::string>& appdir);

// The directory with `path` appended: for Resource the path is rebuilt so that it stays below
// the directory ("..": "_up_", the root: "_root_", "." dropped); otherwise an absolute path
// replaces the directory. UnknownPath when the directory cannot be determined.
[[nodiscard]] Result<std::string> resolve_path(const PathContext& context, BaseDirectory dir,
                                               const std::optional<std::string>& path = std::nullopt);

// A path whose first component may be a path variable ("$APPDATA/x"), expanded; every ".."
// after the first component is skipped.
[[nodiscard]] Result<std::string> parse(const PathContext& context, std::string_view path);

}  // namespace kestu::path
