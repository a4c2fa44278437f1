#pragma once
// ASCII-only case mapping, for the parts of URLs, globs and header names whose case rules
// are defined on ASCII letters alone (other letters, and locale, never change them).
#include <string>
#include <string_view>

namespace kestu::util {

// Only A-Z (for ascii_upper a-z) change; every other byte, UTF-8 sequences included, passes unchanged.
[[nodiscard]] constexpr char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
[[nodiscard]] constexpr char ascii_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// For decoded code points: only U+0041..U+005A and U+0061..U+007A change.
[[nodiscard]] constexpr char32_t ascii_lower(char32_t c) { return (c >= U'A' && c <= U'Z') ? c + 32 : c; }
[[nodiscard]] constexpr char32_t ascii_upper(char32_t c) { return (c >= U'a' && c <= U'z') ? c - 32 : c; }

// A lower-cased copy; only ASCII letters change.
[[nodiscard]] inline std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = ascii_lower(c);
  return out;
}

// Equality that ignores the case of ASCII letters only, as header names and schemes compare.
[[nodiscard]] constexpr bool ascii_iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  }
  return true;
}

}  // namespace kestu::util
