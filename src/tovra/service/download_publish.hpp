#pragma once
// Giving a complete download its final name without ever replacing a file. Hard links are
// the first choice (link(2) refuses a name that exists, where rename(2) would overwrite it);
// file systems without them (vfat, exFAT, many network and FUSE folders) get a rename that
// cannot overwrite, and those without that either get a copy into a name created exclusively.
#include <expected>
#include <filesystem>
#include <functional>
#include <string>

namespace tovra::service {

// The file-system calls publishing makes, each answering 0 or an errno value; a test stands in
// for a file system that lacks some of them.
struct PublishCalls {
  // Makes `to` a second name of `from`, failing when `to` exists (link(2)).
  std::function<int(const std::filesystem::path& from, const std::filesystem::path& to)> link;
  // Moves `from` to `to`, failing when `to` exists (renameat2 with RENAME_NOREPLACE).
  std::function<int(const std::filesystem::path& from, const std::filesystem::path& to)> rename_noreplace;
  // Creates `to` with O_EXCL and copies `from` into it; a partial copy is removed.
  std::function<int(const std::filesystem::path& from, const std::filesystem::path& to)> copy_exclusive;
  // Removes the name `path` (unlink(2)).
  std::function<int(const std::filesystem::path& path)> unlink;
  // Whether the name `path` is taken: a dangling link counts, and so does a name that cannot
  // be looked at.
  std::function<bool(const std::filesystem::path& path)> exists;
};

// The calls of the real file system.
[[nodiscard]] PublishCalls system_publish_calls();

// Moves `part` to `name` in `directory`, or to the first free "name (N)" form when that name
// is taken (also when it is taken between the look and the call). The final path, or the
// reason it failed ("part" is then left in place).
[[nodiscard]] std::expected<std::filesystem::path, std::string> publish_download(const std::filesystem::path& part,
                                                                               const std::filesystem::path& directory,
                                                                               const std::string& name,
                                                                               const PublishCalls& calls);

}  // namespace tovra::service
