/*
 * Keeps the user's answers in a map and mirrors it to a text file that is rewritten whole on each
 * change. Reading goes from load() through parse_permission_answers() into the map; remember() and
 * forget_all_and_rewrite() change the map first and then call write(), which renders it with
 * permission_answers_text(). A failed write therefore reaches the caller as an error while the
 * change stays in memory. forget_all() works on the file alone, so it does not reach an object
 * that already holds answers.
 */
#include "tovra/service/permission_memory.hpp"

#include <fmt/format.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "kestu/util/atomic_file.hpp"
#include "kestu/util/log.hpp"

namespace tovra::service {

namespace fs = std::filesystem;

namespace {

// What the reader splits a line at, and so what no word of a kept answer may hold: the white
// space of the C locale.
constexpr std::string_view kSeparators = " \t\n\v\f\r";
constexpr std::string_view kScreen = "screen";

bool is_word(std::string_view s) { return !s.empty() && s.find_first_of(kSeparators) == std::string_view::npos; }

std::vector<std::string_view> words(std::string_view line) {
  std::vector<std::string_view> out;
  // A run of separators counts as one, because each round starts at the next character that is
  // none. The views point into `line`, so its text must outlive them.
  for (std::size_t at = line.find_first_not_of(kSeparators); at != std::string_view::npos;) {
    const std::size_t end = std::min(line.find_first_of(kSeparators, at), line.size());
    out.push_back(line.substr(at, end - at));
    at = line.find_first_not_of(kSeparators, end);
  }
  return out;
}

}  // namespace

ReadPermissionAnswers parse_permission_answers(std::string_view text) {
  ReadPermissionAnswers read;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    const auto line = words(text.substr(0, end));
    // The line break is removed with its line. For a last line "ab" without one, `end` is 2 and
    // the smaller of 3 and 2 keeps the removal inside the text.
    text.remove_prefix(std::min(end + 1, text.size()));
    if (line.empty()) continue;
    if (line.size() != 3 || (line[0] != "allow" && line[0] != "deny")) {
      ++read.refused;
      continue;
    }
    // Earlier versions kept screen sharing too; such a line is dropped without a word.
    if (!PermissionMemory::is_kept(line[1])) continue;
    // The words swap places for the key: "deny camera x" sets {"x", "camera"} to false. A later
    // line for the same pair replaces the earlier one.
    read.answers[{std::string(line[2]), std::string(line[1])}] = line[0] == "allow";
  }
  return read;
}

std::string permission_answers_text(const PermissionAnswers& answers) {
  std::string text;
  for (const auto& [key, allow] : answers) text += fmt::format("{} {} {}\n", allow ? "allow" : "deny", key.second, key.first);
  return text;
}

PermissionMemory::PermissionMemory(fs::path file) : file_(std::move(file)) {}

PermissionMemory PermissionMemory::load(fs::path file) {
  PermissionMemory memory(file);
  std::ifstream in(file, std::ios::binary);
  if (!in) return memory;
  std::ostringstream text;
  text << in.rdbuf();
  auto read = parse_permission_answers(text.str());
  if (read.refused)
    kestu::util::log_warn(fmt::format("{}: {} line{} that cannot be read ignored", file.string(), read.refused,
                               read.refused == 1 ? "" : "s"));
  memory.answers_ = std::move(read.answers);
  return memory;
}

bool PermissionMemory::is_kept(std::string_view kind) { return kind != kScreen; }

std::optional<bool> PermissionMemory::answer(const std::string& origin, const std::string& kind) const {
  auto it = answers_.find({origin, kind});
  if (it == answers_.end()) return std::nullopt;
  return it->second;
}

kestu::Result<> PermissionMemory::remember(const std::string& origin, const std::string& kind, bool allowed) {
  // An origin with a space in it would make a line of four words, which the parser refuses on the
  // next load.
  if (!is_word(origin) || !is_word(kind))
    return kestu::fail(kestu::ErrorKind::Io, fmt::format("cannot remember \"{}\" for \"{}\"", kind, origin));
  if (!is_kept(kind)) return {};
  answers_[{origin, kind}] = allowed;
  return write();
}

kestu::Result<> PermissionMemory::forget_all_and_rewrite() {
  answers_.clear();
  return write();
}

kestu::Result<> PermissionMemory::write() const {
  if (auto r = kestu::util::write_file_atomically(file_, permission_answers_text(answers_)); !r)
    return kestu::fail(kestu::ErrorKind::Io, r.error().message);
  return {};
}

kestu::Result<> PermissionMemory::forget_all(const fs::path& file) {
  std::error_code ec;
  // A file that is already gone sets no error code, so forgetting twice succeeds.
  fs::remove(file, ec);
  if (ec) return kestu::fail(kestu::ErrorKind::Io, fmt::format("cannot remove {}: {}", file.string(), ec.message()));
  return {};
}

std::filesystem::path permission_file(const std::filesystem::path& data_directory) {
  return data_directory / "site-permissions";
}

}  // namespace tovra::service
