/*
 * Compiles a glob into a list of tokens and matches whole strings against it by backtracking.
 * Pattern and text are both decoded to code points first, so a token consumes characters and not
 * bytes. Single-character tokens are walked in a loop; a wildcard of variable length hands the
 * rest of the pattern to a recursive search, which remembers the pairs of token and position that
 * failed. Those failures hold for one text and one set of options, so each call to matches()
 * builds its own matcher and leaves the Glob unchanged.
 */
#include "kestu/util/glob.hpp"

#include "kestu/util/ascii.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace kestu::util {
namespace {

constexpr std::string_view kErrorWildcards = "wildcards are either regular `*` or recursive `**`";
constexpr std::string_view kErrorRecursive = "recursive wildcards must form a single path component";
constexpr std::string_view kErrorRange = "invalid range pattern";

// Labels and paths may be written in any script, and `?` stands for one character, not one
// byte, so both sides are compared as code points. A stray byte maps into the low-surrogate
// range, which valid UTF-8 never produces, so it only ever equals the same stray byte.
std::u32string decode_utf8(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    std::size_t len = 0;
    char32_t cp = 0;
    if (b0 < 0x80) {
      len = 1;
      cp = b0;
    } else if ((b0 & 0xE0) == 0xC0) {
      len = 2;
      cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
      len = 3;
      cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
      len = 4;
      cp = b0 & 0x07;
    }
    // The length is still 0 for a continuation byte or a lead byte of 0xF8 and above, and a
    // sequence cut off by the end of the text fails here too.
    bool ok = len > 0 && i + len <= text.size();
    for (std::size_t k = 1; ok && k < len; ++k) {
      const auto b = static_cast<unsigned char>(text[i + k]);
      if ((b & 0xC0) != 0x80) {
        ok = false;
      } else {
        cp = (cp << 6) | (b & 0x3F);
      }
    }
    // Overlong forms, surrogates and values past U+10FFFF are not characters either.
    static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    // The minimum is looked up by length: the bytes C0 80 decode to 0 in two bytes, below 0x80,
    // and are refused as overlong.
    if (ok && (cp < kMin[len] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)) ok = false;
    if (!ok) {
      // Only the first byte is given up, and decoding starts again at the next one, so a valid
      // character right after a broken sequence is still found. 0xFF becomes U+DCFF.
      out.push_back(0xDC00 + b0);
      i += 1;
    } else {
      out.push_back(cp);
      i += len;
    }
  }
  return out;
}

// A `-` makes a range only with a character on both sides: `a-z` is one range, while `a-` and `-a`
// are two single members. A reversed range such as `z-a` is accepted and matches nothing.
std::vector<Glob::Range> parse_class(std::u32string_view s) {
  std::vector<Glob::Range> ranges;
  std::size_t i = 0;
  while (i < s.size()) {
    if (i + 3 <= s.size() && s[i + 1] == U'-') {
      ranges.push_back({s[i], s[i + 2]});
      i += 3;
    } else {
      ranges.push_back({s[i], s[i]});
      i += 1;
    }
  }
  return ranges;
}

// Without case sensitivity both cases of the character are tried and the ranges stay as written:
// `q` is in `[A-Z]` because `Q` is.
bool in_class(const std::vector<Glob::Range>& ranges, char32_t c, bool case_sensitive) {
  return std::any_of(ranges.begin(), ranges.end(), [&](const Glob::Range& r) {
    if (r.first <= c && c <= r.last) return true;
    if (case_sensitive) return false;
    const char32_t lo = ascii_lower(c);
    const char32_t up = ascii_upper(c);
    return (r.first <= lo && lo <= r.last) || (r.first <= up && up <= r.last);
  });
}

class Matcher {
 public:
  // Keeps references only, so the tokens, text and options must outlive the matcher. The table has
  // one row and one column more than there are tokens and characters, for the states where either
  // has run out.
  Matcher(const std::vector<Glob::Token>& tokens, const std::u32string& text, const GlobOptions& options)
      : tokens_(tokens), text_(text), options_(options), failed_((tokens.size() + 1) * (text.size() + 1), false) {}

  // Each (token, position) pair is tried at most once, so patterns with many wildcards stay
  // polynomial in the length of the text instead of backtracking exponentially.
  bool match(std::size_t ti, std::size_t pos) {
    // Rows are tokens and columns positions: in a text of 4 characters, token 2 at position 3 has
    // key 2 * 5 + 3 = 13.
    const std::size_t key = ti * (text_.size() + 1) + pos;
    if (failed_[key]) return false;
    const bool ok = match_uncached(ti, pos);
    if (!ok) failed_[key] = true;
    return ok;
  }

 private:
  bool follows_separator(std::size_t pos) const { return pos == 0 || text_[pos - 1] == U'/'; }

  bool match_uncached(std::size_t ti, std::size_t pos) {
    while (ti < tokens_.size()) {
      const Glob::Token& token = tokens_[ti];
      if (token.kind == Glob::Kind::AnySequence || token.kind == Glob::Kind::AnyRecursive) {
        return match_sequence(token.kind == Glob::Kind::AnyRecursive, ti, pos);
      }
      // The sequences were handled above because they may match nothing; the other kinds need a
      // character, so the end of the text is a failure here.
      if (pos == text_.size()) return false;
      const char32_t c = text_[pos];
      const bool is_sep = c == U'/';
      const bool wildcard = token.kind != Glob::Kind::Char;
      if (wildcard && ((options_.require_literal_separator && is_sep) ||
                       (follows_separator(pos) && options_.require_literal_leading_dot && c == U'.'))) {
        return false;
      }
      bool ok = false;
      switch (token.kind) {
        case Glob::Kind::AnyChar: ok = true; break;
        case Glob::Kind::AnyWithin: ok = in_class(token.ranges, c, options_.case_sensitive); break;
        case Glob::Kind::AnyExcept: ok = !in_class(token.ranges, c, options_.case_sensitive); break;
        case Glob::Kind::Char:
          ok = c == token.ch || (!options_.case_sensitive && ascii_lower(c) == ascii_lower(token.ch));
          break;
        default: break;
      }
      if (!ok) return false;
      ++ti;
      ++pos;
    }
    return pos == text_.size();
  }

  bool match_sequence(bool recursive, std::size_t ti, std::size_t pos) {
    if (match(ti + 1, pos)) return true;
    while (pos < text_.size()) {
      const char32_t c = text_[pos];
      if (follows_separator(pos) && options_.require_literal_leading_dot && c == U'.') return false;
      ++pos;
      const bool is_sep = c == U'/';
      // `**` resumes the rest of the pattern only at a component boundary or at the end,
      // so a trailing `**` takes everything below its directory.
      if (recursive && !is_sep && pos < text_.size()) continue;
      if (!recursive && options_.require_literal_separator && is_sep) return false;
      if (match(ti + 1, pos)) return true;
    }
    return false;
  }

  const std::vector<Glob::Token>& tokens_;
  const std::u32string& text_;
  const GlobOptions& options_;
  std::vector<bool> failed_;
};

}  // namespace

Result<Glob> Glob::compile(std::string_view pattern) {
  const std::u32string chars = decode_utf8(pattern);
  std::vector<Token> tokens;
  // Positions count code points from 0, not bytes.
  auto error = [](std::size_t pos, std::string_view msg) {
    return fail(fmt::format("Pattern syntax error near position {}: {}", pos, msg));
  };
  std::size_t i = 0;
  while (i < chars.size()) {
    const char32_t c = chars[i];
    if (c == U'?') {
      tokens.push_back({Kind::AnyChar});
      ++i;
    } else if (c == U'*') {
      const std::size_t start = i;
      while (i < chars.size() && chars[i] == U'*') ++i;
      const std::size_t count = i - start;
      if (count > 2) return error(start, kErrorWildcards);
      if (count == 1) {
        tokens.push_back({Kind::AnySequence});
        continue;
      }
      // What precedes the stars is checked here and what follows them just below, so `a**` and
      // `**a` both fail.
      const bool at_component_start = start == 0 || chars[start - 1] == U'/';
      if (!at_component_start) return error(start, kErrorRecursive);
      if (i < chars.size()) {
        if (chars[i] != U'/') return error(start, kErrorRecursive);
        ++i;  // the separator belongs to `**/`, which may also match nothing at all
      }
      if (tokens.empty() || tokens.back().kind != Kind::AnyRecursive) tokens.push_back({Kind::AnyRecursive});
    } else if (c == U'[') {
      // The first character after `[` or `[!` is always a member, so `[]]` and `[!]]` work.
      const bool negated = i + 1 < chars.size() && chars[i + 1] == U'!';
      const std::size_t body = i + (negated ? 2 : 1);
      // There must be room for one member and the closing bracket, which `[]` lacks: the body
      // starts at 1 and 1 + 2 is more than its 2 characters.
      if (body + 2 <= chars.size()) {
        // The search starts one past the first member, so a `]` in that place cannot close the
        // class.
        const std::size_t close = chars.find(U']', body + 1);
        if (close != std::u32string::npos) {
          tokens.push_back({negated ? Kind::AnyExcept : Kind::AnyWithin, 0,
                            parse_class(std::u32string_view(chars).substr(body, close - body))});
          i = close + 1;
          continue;
        }
      }
      return error(i, kErrorRange);
    } else {
      tokens.push_back({Kind::Char, c});
      ++i;
    }
  }
  return Glob(std::string(pattern), std::move(tokens));
}

bool Glob::matches(std::string_view text, const GlobOptions& options) const {
  const std::u32string chars = decode_utf8(text);
  Matcher matcher(tokens_, chars, options);
  return matcher.match(0, 0);
}

}  // namespace kestu::util
