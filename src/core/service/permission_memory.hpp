#pragma once
// The user's answers to "may this site use the microphone / camera / screen", one per origin
// and kind, kept in a small text file ("allow|deny <kind> <origin>" per line) so that a
// question is asked once.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "core/error.hpp"

namespace kestu::service {

class PermissionMemory {
 public:
  explicit PermissionMemory(std::filesystem::path file);

  // Reads the file; a missing file is an empty memory, unreadable lines are skipped.
  [[nodiscard]] static PermissionMemory load(std::filesystem::path file);

  [[nodiscard]] std::optional<bool> answer(const std::string& origin, const std::string& kind) const;
  // Remembers and writes the whole file anew (through a temporary file, so a crash never
  // leaves half of it).
  Result<> remember(const std::string& origin, const std::string& kind, bool allowed);
  // Forgets every answer: the file is removed.
  [[nodiscard]] static Result<> forget_all(const std::filesystem::path& file);

 private:
  std::filesystem::path file_;
  std::map<std::pair<std::string, std::string>, bool> answers_;
};

// Reads and writes one number in a file of its own, such as the page zoom level.
[[nodiscard]] std::optional<double> read_number_file(const std::filesystem::path& file);
Result<> write_number_file(const std::filesystem::path& file, double value);

// Writes `contents` to `file` through a temporary file beside it, creating the directory.
Result<> write_file_atomically(const std::filesystem::path& file, const std::string& contents);

}  // namespace kestu::service
