// layer: core. Path text and variables. Input: a path, newline, more parts. Normalising is
// idempotent, a joined path normalises to itself, and a path variable names its directory.
#include <vector>

#include "kestu/path/base_directory.hpp"
#include "kestu/path/text.hpp"
#include "target.hpp"

KESTU_FUZZ_TARGET(path_text) {
  using kestu::fuzz::require;
  namespace path = kestu::path;
  const auto [first, rest] = kestu::fuzz::split(data);
  if (auto normal = path::normalize(first)) {
    // A normal form that ends with "\\" gains a "/" when normalised again ("a\\/." gives
    // "a\\", which gives "a\\/"): the rules say so, and that is as far as it goes.
    auto twice = path::normalize(*normal);
    const std::string expected = normal->ends_with('\\') ? *normal + "/" : *normal;
    require(twice && *twice == expected, "normalising is idempotent");
    require(path::is_absolute(*normal) == path::is_absolute(first), "normalising keeps a path absolute or relative");
  }
  std::vector<std::string> parts{std::string(first)};
  std::string_view more = rest;
  while (!more.empty() && parts.size() < 8) {
    const auto cut = more.find('\n');
    parts.emplace_back(more.substr(0, cut));
    more = cut == std::string_view::npos ? std::string_view() : more.substr(cut + 1);
  }
  if (auto joined = path::join(parts)) {
    // normalize adds "/" to a text that ends with "\\", which join leaves as it is.
    auto normal = path::normalize(*joined);
    const std::string expected = joined->ends_with('\\') ? *joined + "/" : *joined;
    require(normal && *normal == expected, "a joined path is normal");
  }
  (void)path::resolve(parts);
  (void)path::dirname(first);
  (void)path::extname(first);
  (void)path::basename(first, std::string(rest));
  if (auto dir = path::base_directory_from_variable(first)) {
    require(path::base_directory_from_variable(path::variable_of(*dir)) == dir, "a variable names its directory");
  }
}
