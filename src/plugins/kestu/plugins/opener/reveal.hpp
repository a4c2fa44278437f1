#pragma once
// Showing files selected in the desktop's file manager, over the session bus: ShowItems of
// org.freedesktop.FileManager1 with every item, or, when that fails, the portal's
// OpenDirectory for the directory of the first item. Blocking: call it from a worker.
#include <string>
#include <vector>

#include "kestu/plugins/opener/error.hpp"

namespace kestu::opener {

// Every path is canonicalised first (relative ones against the current directory); the first
// that cannot be ends the operation with its I/O error, before any bus traffic.
[[nodiscard]] Result<> reveal_items_in_dir(const std::vector<std::string>& paths);

// "file://" URI of an absolute path, percent-encoded.
[[nodiscard]] Result<std::string> file_uri(const std::string& absolute_path);

}  // namespace kestu::opener
