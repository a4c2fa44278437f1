#pragma once
// The files of a drop on the service's page, read for the page's drop listener: WebKitGTK
// gives web content no file list on a drop, so the client hands over what the desktop's drop
// delivered. Only paths of that drop are read, each whole or not at all, within one budget
// for the whole drop so that a drop of a disk image cannot fill the memory.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "kestu/error.hpp"

namespace tovra::service {

// What one drop may hand over in total.
inline constexpr std::uintmax_t kDropByteBudget = std::uintmax_t{64} << 20;

struct DroppedFile {
  std::string name;  // the path's last component, as the file system has it
  std::string type;  // the media type the page sees; empty when unknown
  std::string bytes;
};

struct DropContents {
  std::vector<DroppedFile> files;   // in the drop's order
  std::vector<kestu::Error> skipped;       // why each left-out path was left out
};

// The bytes of a regular file of at most `limit` bytes. A directory, a device or a pipe
// (which would block the reader), a larger file and an unreadable one are errors.
[[nodiscard]] kestu::Result<std::string> read_file_within(const std::filesystem::path& path, std::uintmax_t limit);

// Reads `paths` in order; a path that cannot be read, or does not fit in what the files
// before it left of `budget`, is skipped and the rest still come. Types stay empty.
[[nodiscard]] DropContents read_dropped_files(const std::vector<std::filesystem::path>& paths,
                                              std::uintmax_t budget = kDropByteBudget);

// The answer to the page's script: a JSON array of {"name", "type", "data"} with the bytes in
// base64. A name that is not UTF-8 has its bad bytes replaced.
[[nodiscard]] std::string dropped_files_json(const DropContents& contents);

}  // namespace tovra::service
