#pragma once
// Shell-style glob patterns over whole strings, for window labels, URL entries and
// file-system scopes. `?` is one character, `*` any run of characters, `**` (a whole
// path component) any run of components, `[abc]`, `[a-z]` and `[!x]` character classes.
// There is no backslash escape: a literal `*`, `?` or `[` is written as a class (`[*]`).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kestu/util/error.hpp"

namespace kestu::util {

struct GlobOptions {
  bool case_sensitive = true;
  // When set, `*`, `?` and classes never match "/"; only `**` crosses components.
  bool require_literal_separator = false;
  // When set, a "." that starts the string or follows "/" matches only a literal ".".
  bool require_literal_leading_dot = false;
};

class Glob {
 public:
  // Fails with "Pattern syntax error near position N: ..." for `***`, a `**` that is not
  // a whole component, or an unterminated or empty character class.
  [[nodiscard]] static Result<Glob> compile(std::string_view pattern);

  // The whole text must match, not a part of it.
  [[nodiscard]] bool matches(std::string_view text, const GlobOptions& options = {}) const;
  // The text the glob was compiled from.
  [[nodiscard]] const std::string& pattern() const { return pattern_; }

  struct Range {
    char32_t first;
    char32_t last;
  };
  enum class Kind : std::uint8_t { Char, AnyChar, AnySequence, AnyRecursive, AnyWithin, AnyExcept };
  struct Token {
    Kind kind;
    char32_t ch = 0;
    std::vector<Range> ranges;
  };

 private:
  Glob(std::string pattern, std::vector<Token> tokens) : pattern_(std::move(pattern)), tokens_(std::move(tokens)) {}

  std::string pattern_;
  std::vector<Token> tokens_;
};

}  // namespace kestu::util
