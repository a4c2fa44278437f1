#pragma once
// File names for downloads: whatever a server suggests, the file lands directly inside the
// download directory, is not hidden, and never replaces a file already there.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kestu::service {

// The last path component of `suggested`, without leading dots, control characters or
// separators; "download" when nothing usable is left.
[[nodiscard]] std::string safe_download_name(std::string_view suggested);

// `name` itself if not `taken`, else "stem (1).ext", "stem (2).ext", ... (an archive keeps
// its double extension: "a (1).tar.gz"); absent once 9999 of them are taken.
[[nodiscard]] std::optional<std::string> unique_download_name(const std::string& name,
                                               const std::function<bool(const std::string&)>& taken);

}  // namespace kestu::service
