/*
 * Keeps allow and deny answers per origin and kind in a map backed by a text file, with one
 * "answer kind origin" line for each. load fills the map, answer looks only at the map, and
 * remember changes the map and rewrites the whole file from it. The number helpers store a single
 * value in a file of their own and share the same atomic writer.
 */
#include "core/service/permission_memory.hpp"

#include <fmt/format.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <sstream>

namespace kestu::service {

namespace fs = std::filesystem;

PermissionMemory::PermissionMemory(fs::path file) : file_(std::move(file)) {}

PermissionMemory PermissionMemory::load(fs::path file) {
  PermissionMemory memory(file);
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string answer, kind, origin, extra;
    // Exactly three words are accepted; other lines are passed over, so one damaged line does not
    // lose the rest. If a pair occurs twice, the later line wins. A file that cannot be opened
    // gives an empty memory.
    if (!(words >> answer >> kind >> origin) || (words >> extra)) continue;
    if (answer != "allow" && answer != "deny") continue;
    memory.answers_[{origin, kind}] = answer == "allow";
  }
  return memory;
}

std::optional<bool> PermissionMemory::answer(const std::string& origin, const std::string& kind) const {
  auto it = answers_.find({origin, kind});
  if (it == answers_.end()) return std::nullopt;
  return it->second;
}

Result<> PermissionMemory::remember(const std::string& origin, const std::string& kind, bool allowed) {
  // A word with white space in it could not be read back as one.
  auto plain = [](const std::string& s) { return !s.empty() && s.find_first_of(" \t\r\n") == std::string::npos; };
  if (!plain(origin) || !plain(kind)) return fail(ErrorKind::Io, fmt::format("cannot remember \"{}\" for \"{}\"", kind, origin));
  // The map changes before the file is written, so the answer holds for this object even when the
  // write fails and an error is returned.
  answers_[{origin, kind}] = allowed;
  std::string text;
  for (const auto& [key, allow] : answers_) text += fmt::format("{} {} {}\n", allow ? "allow" : "deny", key.second, key.first);
  return write_file_atomically(file_, text);
}

Result<> PermissionMemory::forget_all(const fs::path& file) {
  std::error_code ec;
  // Removing a file that does not exist sets no error, so forgetting twice succeeds.
  fs::remove(file, ec);
  if (ec) return fail(ErrorKind::Io, fmt::format("cannot remove {}: {}", file.string(), ec.message()));
  return {};
}

std::optional<double> read_number_file(const fs::path& file) {
  std::ifstream in(file);
  std::string text;
  if (!std::getline(in, text)) return std::nullopt;
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The number must fill the whole first line: "1.5" is read, while "1.5x" or " 1.5" gives no
  // value.
  if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

Result<> write_number_file(const fs::path& file, double value) { return write_file_atomically(file, fmt::format("{}\n", value)); }

Result<> write_file_atomically(const fs::path& file, const std::string& contents) {
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  if (ec) return fail(ErrorKind::Io, fmt::format("cannot create {}: {}", file.parent_path().string(), ec.message()));
  // The temporary file sits in the same directory, so the rename stays within one file system and
  // replaces the target in one step. Until then the old contents remain, even if writing fails.
  const fs::path temporary = file.string() + ".new";
  {
    std::ofstream out(temporary, std::ios::trunc | std::ios::binary);
    out << contents;
    // Forces buffered data out so that a failed write shows in the stream state before the old
    // file is replaced.
    out.flush();
    if (!out) return fail(ErrorKind::Io, fmt::format("cannot write {}", temporary.string()));
  }
  fs::rename(temporary, file, ec);
  if (ec) return fail(ErrorKind::Io, fmt::format("cannot replace {}: {}", file.string(), ec.message()));
  return {};
}

}  // namespace kestu::service
