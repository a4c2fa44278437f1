#pragma once
// Internals of url_pattern: splitting a constructor string into component patterns.
#include <string_view>

#include "kestu/util/url_pattern.hpp"

namespace kestu::util::url_pattern_detail {

// Whether `c` may stand in a `:name` group name (as its first character when `first`).
bool is_name_char(char c, bool first);

// Whether one component pattern accepts a value; a pattern that does not compile accepts nothing.
bool component_matches(std::string_view pattern, std::string_view value);

// Splits "https://*.example.com:8080/a/*?q#h" into its component pattern texts, with the
// defaults of UrlPattern::compile applied. Fails for a pattern without a protocol.
Result<UrlComponents> parse_constructor_string(std::string_view pattern);

}  // namespace kestu::util::url_pattern_detail
