#pragma once
// Percent-encoding as pages do it: encode() matches JavaScript's
// encodeURIComponent, so a command name encoded by a page and one encoded
// here agree byte for byte.
#include <string>
#include <string_view>

namespace kestu::util::percent {

// Every byte except ASCII letters, digits and - _ . ! ~ * ' ( ) becomes %XX
// with upper-case hex digits. Text is taken as UTF-8 bytes.
[[nodiscard]] std::string encode(std::string_view bytes);

// Replaces every %XX (hex digits of either case) by its byte. A "%" not
// followed by two hex digits stays as it is; "+" is not a space here. The
// result is bytes and may not be valid UTF-8 (see utf8::lossy).
[[nodiscard]] std::string decode(std::string_view text);

}  // namespace kestu::util::percent
