#pragma once
// Which files a command may touch: allowed and denied path patterns, compiled once, and the
// check of one path against them. A path is judged by what it really names (a symbolic link
// by its target, an existing file by its canonical path, a file not made yet by its deepest
// existing ancestor's canonical path and the rest), and that judged path is what the caller
// should act on: acting on the text as given would let a link swapped in after the check
// point somewhere else.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kestu/error.hpp"
#include "kestu/path/resolver.hpp"
#include "kestu/util/glob.hpp"

namespace kestu {

class FsScope {
 public:
  // Each path goes through the path parser; a path that fails to parse is skipped. A path
  // whose existing part canonicalises differently is also compiled in that form. Fails with
  // ErrorKind::GlobPattern for a pattern that does not compile.
  [[nodiscard]] static Result<FsScope> make(const path::PathContext& context, const std::vector<std::string>& allowed,
                                            const std::vector<std::string>& denied, bool require_literal_leading_dot);

  // The path as checked when the scope allows it; nothing when it is denied, matches no
  // allowed pattern, its link or canonical form cannot be read, or a ".." follows a
  // component that does not exist.
  [[nodiscard]] std::optional<std::string> allowed_path(std::string_view path) const;

 private:
  FsScope() = default;

  std::vector<util::Glob> allowed_;
  std::vector<util::Glob> denied_;
  util::GlobOptions options_;
};

// The path written again from its components (repeated and trailing separators dropped).
[[nodiscard]] std::string rebuild_path(std::string_view path);

}  // namespace kestu
