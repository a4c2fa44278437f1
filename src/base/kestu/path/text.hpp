#pragma once
// Path text as pages see it: normalising, joining and taking paths apart without touching
// the file system (except `resolve`, which starts from the current directory). These follow
// their own rules, not std::filesystem::path's: "a/b/" keeps its trailing "/", "a." has the
// empty extension, and "/" has no parent.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kestu/error.hpp"

namespace kestu::path {

// Drops ".", lets ".." remove the component before it (nothing when there is none), keeps a
// trailing separator; "", "." and ".." answer themselves. A component that is not valid
// UTF-8 is refused rather than dropped: the shorter path would name another file.
[[nodiscard]] Result<std::string> normalize(std::string_view path);

// The parts one after another with "/" between, then normalised; nothing left is ".".
[[nodiscard]] Result<std::string> join(const std::vector<std::string>& parts);

// The current directory with each part appended in turn (an absolute part starts over),
// normalised. The current directory is read at each call.
[[nodiscard]] Result<std::string> resolve(const std::vector<std::string>& parts);
// The same from a given start instead of the current directory.
[[nodiscard]] Result<std::string> resolve_from(std::string_view start, const std::vector<std::string>& parts);

// The path without its last component: "" for a bare name, NoParent for "/" and "".
[[nodiscard]] Result<std::string> dirname(std::string_view path);
// The text after the last dot of the last component; a name without a dot, or whose only dot
// leads it (".bashrc"), has none.
[[nodiscard]] Result<std::string> extname(std::string_view path);
// The last component, with `ext` cut off its end when it ends with it.
[[nodiscard]] Result<std::string> basename(std::string_view path, const std::optional<std::string>& ext);
// Whether the path starts at the root ("/").
[[nodiscard]] bool is_absolute(std::string_view path);

// `base` with `more` appended as a path: an absolute `more` replaces it.
[[nodiscard]] std::string push(std::string base, std::string_view more);

}  // namespace kestu::path
