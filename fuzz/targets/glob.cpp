// layer: util. Glob patterns. Input: pattern, newline, text, and one byte of options first. For
// ASCII patterns of literals, "?" and single "*" the match agrees with a plain wildcard matcher.
#include <string>
#include <vector>

#include "target.hpp"
#include "kestu/util/glob.hpp"

namespace {

// Classic dynamic-programming wildcard match over bytes.
bool reference(std::string_view p, std::string_view t, bool literal_separator) {
  // m[i][j] tells whether the pattern from i on matches the text from j on. The extra row and
  // column stand for an empty rest, and only empty against empty starts out true.
  std::vector<std::vector<char>> m(p.size() + 1, std::vector<char>(t.size() + 1, 0));
  m[p.size()][t.size()] = 1;
  // Both loops run backwards because a cell reads row i + 1 and, for a star, the cell at j + 1 in
  // its own row.
  for (std::size_t i = p.size(); i-- > 0;) {
    for (std::size_t j = t.size() + 1; j-- > 0;) {
      if (p[i] == '*') {
        // A star either takes nothing and moves on, or takes t[j] and stays. For "a*" on "ab",
        // m[1][2] is true through m[2][2], then m[1][1] through m[1][2], and so m[0][0].
        m[i][j] = m[i + 1][j] || (j < t.size() && !(literal_separator && t[j] == '/') && m[i][j + 1]);
      } else if (j < t.size()) {
        const bool one = p[i] == '?' ? !(literal_separator && t[j] == '/') : p[i] == t[j];
        m[i][j] = one && m[i + 1][j + 1];
      }
    }
  }
  return m[0][0] != 0;
}

// Turns away the pattern syntax the reference has no rule for.
bool simple(std::string_view s) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c >= 0x80 || c == '[' || c == ']' || c == '\\') return false;
    if (c == '*' && i + 1 < s.size() && s[i + 1] == '*') return false;
  }
  return true;
}

bool ascii(std::string_view s) {
  for (const char c : s) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

}  // namespace

KESTU_FUZZ_TARGET(glob) {
  using kestu::fuzz::require;
  if (data.empty()) return;
  const std::uint8_t flags = data[0];
  const auto [pattern, text] = kestu::fuzz::split(data.subspan(1));
  kestu::util::GlobOptions options;
  options.case_sensitive = (flags & 1) == 0;
  options.require_literal_separator = (flags & 2) != 0;
  options.require_literal_leading_dot = (flags & 4) != 0;
  auto glob = kestu::util::Glob::compile(pattern);
  if (!glob) return;
  const bool matched = glob->matches(text, options);
  // The reference knows neither case folding nor the leading dot rule, and its "?" takes one byte,
  // hence the ASCII text.
  if (options.case_sensitive && !options.require_literal_leading_dot && simple(pattern) && ascii(text)) {
    require(matched == reference(pattern, text, options.require_literal_separator),
            "the match agrees with the reference");
  }
  if (!simple(pattern) || !ascii(pattern)) return;
  // A pattern without wildcards matches itself.
  if (pattern.find_first_of("*?") == std::string_view::npos && !options.require_literal_leading_dot) {
    require(glob->matches(pattern, options), "a literal pattern matches its own text");
  }
}
