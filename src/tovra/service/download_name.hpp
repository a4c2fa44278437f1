#pragma once
// File names for downloads: whatever a server suggests, the file lands directly inside the
// download directory, is not hidden, shows what it is, and never replaces a file already there.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tovra::service {

// The longest safe name, in bytes: long enough for any real name, short enough that " (NNNN)"
// and a ".part" suffix still fit in a file-name component of 255 bytes.
inline constexpr std::size_t kMaxDownloadNameBytes = 200;

// The last path component of `suggested` as valid UTF-8 (an invalid sequence becomes U+FFFD),
// without control or invisible format characters (bidirectional controls, zero-width
// characters), leading dots or spaces, or trailing dots or spaces. A name longer than
// kMaxDownloadNameBytes loses the end of its stem, on a character boundary, and keeps its
// extension. "download" when nothing usable is left. A safe name is its own safe name.
[[nodiscard]] std::string safe_download_name(std::string_view suggested);

// Where the extension of `name` starts ("a.tar.gz" at ".tar.gz", "notes" at its end): a last
// dot after the first character with at most 16 bytes and no space after it, or one of the
// compressed archive pairs.
[[nodiscard]] std::size_t download_extension_start(std::string_view name);

// `name` itself if not `taken`, else "stem (1).ext", "stem (2).ext", ... (an archive keeps
// its double extension: "a (1).tar.gz"); absent once 9999 of them are taken.
[[nodiscard]] std::optional<std::string> unique_download_name(const std::string& name,
                                                              const std::function<bool(const std::string&)>& taken);

}  // namespace tovra::service
