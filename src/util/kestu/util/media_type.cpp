/*
 * Parses a media type with its parameters from header text and writes one back. A cursor moves
 * once over the text, and the first thing that does not fit ends the parse with an error that
 * quotes the whole input. Type, subtype and parameter names are lower-cased, while values keep
 * their case. Writing quotes and escapes what parsing unescaped, so a parsed value survives the
 * round trip.
 */
#include "kestu/util/media_type.hpp"

#include <algorithm>
#include <cstring>

#include <fmt/format.h>

#include "kestu/util/ascii.hpp"

namespace kestu::util {
namespace {

bool is_token_char(char c) {
  if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
  // strchr also finds the terminating null, so without the first test a null character would count
  // as a token character.
  return c != '\0' && std::strchr("!#$%&'*+-.^_`|~", c) != nullptr;
}

bool is_token(std::string_view s) { return !s.empty() && std::all_of(s.begin(), s.end(), is_token_char); }

bool is_space(char c) { return c == ' ' || c == '\t'; }

// A small cursor over the header value.
struct Reader {
  std::string_view text;
  std::size_t pos = 0;

  bool done() const { return pos >= text.size(); }
  char peek() const { return text[pos]; }
  void skip_space() {
    while (!done() && is_space(peek())) ++pos;
  }
  // Returns an empty view when no token character is at the cursor; the callers turn that into
  // their own error. The view points into the header text.
  std::string_view token() {
    const std::size_t start = pos;
    while (!done() && is_token_char(peek())) ++pos;
    return text.substr(start, pos - start);
  }
};

Error malformed(std::string_view text, std::string_view why) {
  return Error{fmt::format("invalid media type \"{}\": {}", text, why)};
}

// Reads a quoted string whose opening quote is at the cursor.
Result<std::string> quoted(Reader& r) {
  std::string value;
  ++r.pos;
  // qdtext and the character of a quoted pair alike: tab, space and visible characters (bytes
  // above 0x7E are obs-text). An escaped control character would come out unescaped when the
  // type is written, and a line break there ends a header.
  const auto control = [](char c) { return (static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7F; };
  while (!r.done()) {
    char c = r.text[r.pos++];
    if (c == '"') return value;
    // The character after a backslash is taken as it is, so an escaped quote does not end the
    // value. A backslash at the very end leaves the value unterminated.
    if (c == '\\') {
      if (r.done()) break;
      c = r.text[r.pos++];
    }
    if (control(c)) return std::unexpected(malformed(r.text, "control character in quoted value"));
    value.push_back(c);
  }
  return std::unexpected(malformed(r.text, "unterminated quoted value"));
}

}  // namespace

bool MediaType::is_exactly(std::string_view type_name, std::string_view subtype_name) const {
  return parameters.empty() && ascii_iequals(type, type_name) && ascii_iequals(subtype, subtype_name);
}

std::string MediaType::to_string() const {
  std::string out = essence();
  for (const auto& [name, value] : parameters) {
    out += "; " + name + "=";
    // An empty value is not a token either, so it is written as a pair of quotes, which the parser
    // accepts.
    if (is_token(value)) {
      out += value;
      continue;
    }
    out.push_back('"');
    for (const char c : value) {
      if (c == '"' || c == '\\') out.push_back('\\');
      out.push_back(c);
    }
    out.push_back('"');
  }
  return out;
}

Result<MediaType> parse_media_type(std::string_view text) {
  Reader r{text};
  r.skip_space();
  MediaType media;
  const auto type = r.token();
  if (type.empty()) return std::unexpected(malformed(text, "missing type"));
  if (r.done() || r.peek() != '/') return std::unexpected(malformed(text, "missing \"/\" after the type"));
  ++r.pos;
  const auto subtype = r.token();
  if (subtype.empty()) return std::unexpected(malformed(text, "missing subtype"));
  media.type = ascii_lower(type);
  media.subtype = ascii_lower(subtype);

  // Each pass reads one parameter, and only the end of the text leaves with success. A trailing
  // `;` is therefore an error, and so is a space on either side of `=`.
  for (;;) {
    r.skip_space();
    if (r.done()) return media;
    if (r.peek() != ';') return std::unexpected(malformed(text, "unexpected character after the media type"));
    ++r.pos;
    r.skip_space();
    const auto name = r.token();
    if (name.empty()) return std::unexpected(malformed(text, "missing parameter name"));
    if (r.done() || r.peek() != '=') return std::unexpected(malformed(text, "missing \"=\" after a parameter name"));
    ++r.pos;
    std::string value;
    if (!r.done() && r.peek() == '"') {
      auto q = quoted(r);
      if (!q) return std::unexpected(q.error());
      value = std::move(*q);
    } else {
      const auto v = r.token();
      if (v.empty()) return std::unexpected(malformed(text, "missing parameter value"));
      value = std::string(v);
    }
    // Repeated names are kept, in the order they came.
    media.parameters.emplace_back(ascii_lower(name), std::move(value));
  }
}

}  // namespace kestu::util
