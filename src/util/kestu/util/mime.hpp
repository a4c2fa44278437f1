#pragma once
// Media types of served files: by file extension, and by the file's leading bytes where a
// signature is unambiguous. The extension table is deliberately small; anything it does not
// know falls back to a caller-chosen type.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kestu::util {

struct MimeType {
  enum Value : std::uint8_t { Css, Csv, Html, Ico, Js, Json, JsonLd, Mp4, OctetStream, Rtf, Svg, Txt };

  // Implicit, so that a Value is written wherever a MimeType is wanted.
  constexpr MimeType(Value v) : value(v) {}  // NOLINT(google-explicit-constructor): reads as an enum

  // The type as served in Content-Type ("text/html", ...).
  [[nodiscard]] std::string_view text() const;

  // By extension: the text after the last "." (a path without "." is taken whole);
  // case-sensitive; unknown extensions give `fallback`.
  [[nodiscard]] static MimeType parse_from_uri_with_fallback(std::string_view path, MimeType fallback);
  // As above, with HTML for an unknown extension.
  [[nodiscard]] static MimeType parse_from_uri(std::string_view path) {
    return parse_from_uri_with_fallback(path, Html);
  }

  // The MIME text to serve `bytes` stored under `path` with. SVG is text whose first bytes
  // say nothing reliable, so it is decided by extension alone; everything else is sniffed
  // first and falls back to the extension when nothing (or only plain text) is recognised.
  [[nodiscard]] static std::string parse_with_fallback(std::span<const std::uint8_t> bytes, std::string_view path,
                                                       MimeType fallback);
  // As above, with HTML as the last fallback.
  [[nodiscard]] static std::string parse(std::span<const std::uint8_t> bytes, std::string_view path) {
    return parse_with_fallback(bytes, path, Html);
  }

  friend constexpr bool operator==(MimeType a, MimeType b) { return a.value == b.value; }

  Value value;
};

// The media type that the leading bytes announce, or nothing when no signature matches.
[[nodiscard]] std::optional<std::string_view> sniff_content_type(std::span<const std::uint8_t> bytes);

}  // namespace kestu::util
