#pragma once
// The user's answers to "may this site use the microphone / camera", one per origin and kind,
// kept in a small text file ("allow|deny <kind> <origin>" per line) so that a question is asked
// once. Screen sharing is never kept: a page may capture the screen only when the user said so
// for that very request.
#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "kestu/error.hpp"

namespace tovra::service {

// (origin, kind) → allowed.
using PermissionAnswers = std::map<std::pair<std::string, std::string>, bool>;

// The answers that `text` holds, and how many of its non-empty lines were refused.
struct ReadPermissionAnswers {
  PermissionAnswers answers;
  std::size_t refused = 0;
};
// Lines other than "allow|deny <kind> <origin>" are counted as refused; answers of kinds not kept are dropped silently.
[[nodiscard]] ReadPermissionAnswers parse_permission_answers(std::string_view text);
// The file's text for `answers`; every answer must be one that may be kept (see remember).
[[nodiscard]] std::string permission_answers_text(const PermissionAnswers& answers);

class PermissionMemory {
 public:
  // An empty memory that writes to `file`; load() reads what the file holds.
  explicit PermissionMemory(std::filesystem::path file);

  // Reads the file; a missing file is an empty memory, lines it cannot read are skipped with a
  // warning.
  [[nodiscard]] static PermissionMemory load(std::filesystem::path file);

  // False for a kind whose answer holds for one request only (screen sharing).
  [[nodiscard]] static bool is_kept(std::string_view kind);

  // The kept answer, or absent when the user has not been asked (or it is not kept).
  [[nodiscard]] std::optional<bool> answer(const std::string& origin, const std::string& kind) const;
  // Remembers and writes the whole file anew. An origin or kind that the file could not give
  // back as one word is refused, and a kind that is not kept is neither remembered nor written.
  kestu::Result<> remember(const std::string& origin, const std::string& kind, bool allowed);
  // Forgets every answer of this memory and writes the file anew, empty: a running client that
  // is told to forget must not write its old answers back later.
  kestu::Result<> forget_all_and_rewrite();
  // Forgets every answer when no client runs: the file is removed.
  [[nodiscard]] static kestu::Result<> forget_all(const std::filesystem::path& file);

 private:
  kestu::Result<> write() const;

  std::filesystem::path file_;
  PermissionAnswers answers_;
};

// The answers file under the data directory, which `--reset-permissions` removes.
[[nodiscard]] std::filesystem::path permission_file(const std::filesystem::path& data_directory);

}  // namespace tovra::service
