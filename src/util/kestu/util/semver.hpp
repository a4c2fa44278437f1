#pragma once
// Semantic versions by the SemVer 2.0.0 rules: MAJOR.MINOR.PATCH, then an
// optional "-" pre-release and an optional "+" build part, each a list of
// dot-separated identifiers.
#include <compare>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kestu/util/error.hpp"

namespace kestu::util {

struct SemVer {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::vector<std::string> prerelease;
  std::vector<std::string> build;

  // The canonical text, which for a parsed version is the text it came from.
  [[nodiscard]] std::string to_string() const;

  // Field-by-field equality, build identifiers included.
  friend bool operator==(const SemVer&, const SemVer&) = default;
};

// No whitespace, no leading "v"; numeric parts and numeric pre-release
// identifiers without leading zeros; identifiers non-empty and made of
// [0-9A-Za-z-]; numbers must fit in 64 bits.
[[nodiscard]] Result<SemVer> parse_semver(std::string_view text);

// SemVer precedence: build identifiers are ignored; a pre-release sorts
// before its release; numeric identifiers compare as numbers and before
// alphanumeric ones.
[[nodiscard]] std::strong_ordering compare_precedence(const SemVer& a, const SemVer& b);

}  // namespace kestu::util
