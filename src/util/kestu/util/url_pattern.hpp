#pragma once
// URL patterns in the component model of the WHATWG URL Pattern standard: a pattern is
// eight component patterns (protocol, username, password, hostname, port, pathname,
// search, hash) and a URL matches when every component of the URL matches its pattern.
//
// Supported component syntax: literal text, `\` escapes, `*` (any run of characters,
// possibly empty) and named groups `:name` (one or more characters up to the next "." in
// the hostname or "/" in the pathname; anything in other components). Regular-expression
// groups, `{...}` groups and modifiers are refused at compile time rather than guessed at.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kestu/util/error.hpp"

namespace kestu::util {

enum class UrlComponent : std::uint8_t { Protocol, Username, Password, Hostname, Port, Pathname, Search, Hash };
inline constexpr std::size_t kUrlComponentCount = 8;

// A URL split the way the URL Pattern standard sees it: protocol without ":", search
// without "?", hash without "#", the port empty when it is the scheme's default.
struct UrlComponents {
  std::array<std::string, kUrlComponentCount> values;
  // The text of one component, by name rather than by index.
  [[nodiscard]] const std::string& operator[](UrlComponent c) const { return values[static_cast<std::size_t>(c)]; }
  std::string& operator[](UrlComponent c) { return values[static_cast<std::size_t>(c)]; }
};

// Splits an absolute URL; fails when the text is not one.
[[nodiscard]] Result<UrlComponents> split_url_components(std::string_view url);

class UrlPattern {
 public:
  // Parses a constructor string such as "https://*.example.com/*". Components the text
  // leaves out match anything. As capabilities expect, an empty or "/" path and an empty
  // search or hash also match anything, so "https://example.com" covers the whole site.
  [[nodiscard]] static Result<UrlPattern> compile(std::string_view pattern);

  // Builds a pattern from one pattern text per component.
  [[nodiscard]] static Result<UrlPattern> from_components(const UrlComponents& patterns);

  // False when the URL does not parse.
  [[nodiscard]] bool test(std::string_view url) const;
  // The same for a URL already split.
  [[nodiscard]] bool test(const UrlComponents& url) const;

  // The component pattern texts after the defaults above were applied.
  [[nodiscard]] const UrlComponents& component_patterns() const { return texts_; }

  struct Part {
    enum class Kind : std::uint8_t { Literal, Any, Segment } kind;
    std::string text;  // for literals
  };

 private:
  UrlPattern() = default;

  UrlComponents texts_;
  std::array<std::vector<Part>, kUrlComponentCount> parts_;
  std::array<char, kUrlComponentCount> delimiters_{};
};

}  // namespace kestu::util
