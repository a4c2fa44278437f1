#pragma once
// The schemes WHATWG URLs treat as special, with their default ports. URLs and URL patterns
// both read this one table, so a URL and a pattern never disagree on which port is implied.
#include <array>
#include <optional>
#include <string_view>

namespace kestu::util {

struct SpecialScheme {
  std::string_view name;
  // "file" has no port at all.
  std::optional<int> default_port;
};

inline constexpr std::array<SpecialScheme, 6> kSpecialSchemes{{
    {"ftp", 21}, {"file", std::nullopt}, {"http", 80}, {"https", 443}, {"ws", 80}, {"wss", 443}}};

// The entry for a scheme already lower-cased, or nullptr.
[[nodiscard]] constexpr const SpecialScheme* find_special_scheme(std::string_view scheme) {
  for (const auto& s : kSpecialSchemes) {
    if (s.name == scheme) return &s;
  }
  return nullptr;
}

// For a scheme already lower-cased, as find_special_scheme.
[[nodiscard]] constexpr bool is_special_scheme(std::string_view scheme) { return find_special_scheme(scheme) != nullptr; }

// The default port of a special scheme; none for "file" and for every other scheme.
[[nodiscard]] constexpr std::optional<int> default_port(std::string_view scheme) {
  const SpecialScheme* s = find_special_scheme(scheme);
  return s != nullptr ? s->default_port : std::nullopt;
}

}  // namespace kestu::util
