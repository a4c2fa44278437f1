#pragma once
// The one way the program replaces a small file of its own (remembered answers, the zoom level,
// where the window was): whole or not at all, and on the disk before it counts as written.
#include <filesystem>
#include <string_view>

#include "kestu/util/error.hpp"

namespace kestu::util {

// Replaces `file` with `contents`, creating its directory. The contents go to a new file beside
// it, are synced to the disk, and only then take the name, and the directory is synced after
// the rename: a reader, and the file system after a crash or a power loss, sees the old
// contents or the new, never an empty or half-written file. The new file is private to the
// user (mode 0600). On failure `file` is as it was and nothing is left beside it.
Result<> write_file_atomically(const std::filesystem::path& file, std::string_view contents);

}  // namespace kestu::util
