/*
 * Checks how a content type is chosen for a piece of content and its path. The leading bytes are
 * compared with known signatures first; if none fits, the extension of the path decides, and an
 * unknown extension gives the fallback, which is HTML unless the caller names another. SVG is the
 * exception, settled by its extension before the bytes are looked at. The tests take the extension
 * step and the signature step alone, then the two combined.
 */
#include "kestu/util/mime.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kestu::util::MimeType;

// Converts each char to an unsigned byte, so "\x89" becomes 137 even where char is signed.
std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

TEST(MimeByExtension, MapsTheTableAndFallsBackOtherwise) {
  struct Case {
    std::string_view path;
    std::string_view text;
  };
  // A path without a dot is looked up whole, which is why plain "js" counts as an extension while
  // "/about" finds nothing. The dot in "/dir.v2/file" belongs to a directory and gives no known
  // extension either.
  const Case cases[] = {
      {"/main.js", "text/javascript"},      {"/m.mjs", "text/javascript"},
      {"/x.bin", "application/octet-stream"}, {"/s.css", "text/css"},
      {"/s.less", "text/css"},               {"/s.sass", "text/css"},
      {"/s.styl", "text/css"},               {"/d.csv", "text/csv"},
      {"/favicon.ico", "image/vnd.microsoft.icon"}, {"/v.mp4", "video/mp4"},
      {"/d.rtf", "application/rtf"},         {"/i.svg", "image/svg+xml"},
      {"/t.txt", "text/plain"},              {"/index.html", "text/html"},
      {"/d.json", "application/json"},       {"/d.jsonld", "application/ld+json"},
      // Case-sensitive, and anything unknown (or no extension at all) is the fallback.
      {"/MAIN.JS", "text/html"},             {"/photo.png", "text/html"},
      {"/about", "text/html"},               {"js", "text/javascript"},
      {"/dir.v2/file", "text/html"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MimeType::parse_from_uri(c.path).text(), c.text) << c.path;
  }
  EXPECT_EQ(MimeType::parse_from_uri_with_fallback("/x.unknown", MimeType::Txt), MimeType::Txt);
}

TEST(MimeSniffing, RecognisesCommonSignatures) {
  struct Case {
    std::string name;
    std::vector<std::uint8_t> bytes;
    std::string_view mime;
  };
  // Puts the signature after a run of spaces, for formats whose mark is not at the start; tar has
  // its mark at byte 257.
  auto at = [](std::size_t offset, std::string_view magic) { return bytes_of(std::string(offset, ' ').append(magic)); };
  using namespace std::string_view_literals;
  // The sv suffix keeps the zero bytes: a plain literal would be cut at its first NUL when turned
  // into a view. Literals such as "\x1c" "ftypavif" are split because the hex escape would
  // otherwise swallow the following "f". RIFF files share their first four bytes, so the name at
  // byte 8 tells webp from wav.
  const std::vector<Case> cases = {
      {"png", bytes_of("\x89PNG\r\n\x1a\n rest"), "image/png"},
      {"jpeg", bytes_of("\xff\xd8\xff\xe0"), "image/jpeg"},
      {"gif", bytes_of("GIF89a..."), "image/gif"},
      {"webp", bytes_of("RIFF\x10\0\0\0WEBPVP8 "sv), "image/webp"},
      {"wav", bytes_of("RIFF\x10\0\0\0WAVEfmt "sv), "audio/x-wav"},
      {"ico", bytes_of("\0\0\1\0\1\0"sv), "image/vnd.microsoft.icon"},
      {"avif", bytes_of("\0\0\0\x1c" "ftypavif"sv), "image/avif"},
      {"mp4", bytes_of("\0\0\0\x18" "ftypisom"sv), "video/mp4"},
      {"quicktime", bytes_of("\0\0\0\x14" "ftypqt  "sv), "video/quicktime"},
      {"webm", bytes_of("\x1a\x45\xdf\xa3\x9f\x42\x86\x81\x01\x42\x82\x84webm"sv), "video/webm"},
      {"matroska", bytes_of("\x1a\x45\xdf\xa3\x9f\x42\x86\x81\x01\x42\x82\x88matroska"sv), "video/x-matroska"},
      {"ogg", bytes_of("OggS\0\2"sv), "audio/ogg"},
      {"mp3 with tag", bytes_of("ID3\3\0"sv), "audio/mpeg"},
      {"mp3 frame", bytes_of("\xff\xfb\x90\x64"sv), "audio/mpeg"},
      {"flac", bytes_of("fLaC"), "audio/x-flac"},
      {"woff2", bytes_of("wOF2\0\1"sv), "application/font-woff"},
      {"ttf", bytes_of("\0\1\0\0\0\x10"sv), "application/font-sfnt"},
      {"otf", bytes_of("OTTO\0\x10"sv), "application/font-sfnt"},
      {"zip", bytes_of("PK\3\4\x14\0"sv), "application/zip"},
      {"gzip", bytes_of("\x1f\x8b\x08"sv), "application/gzip"},
      {"tar", at(257, "ustar\0"sv), "application/x-tar"},
      {"pdf", bytes_of("%PDF-1.7"), "application/pdf"},
      {"rtf", bytes_of("{\\rtf1\\ansi"), "application/rtf"},
      {"wasm", bytes_of("\0asm\1\0\0\0"sv), "application/wasm"},
  };
  for (const Case& c : cases) {
    const auto sniffed = kestu::util::sniff_content_type(c.bytes);
    ASSERT_TRUE(sniffed.has_value()) << c.name;
    EXPECT_EQ(*sniffed, c.mime) << c.name;
  }
}

TEST(MimeSniffing, LeavesTextAndShortInputUnrecognised) {
  // The last two rows are near misses: a RIFF header with an unknown name at byte 8, and bytes
  // that start with 0xFF as JPEG and MP3 do but complete neither signature.
  for (std::string_view text : {"", "P", "body { color: red; }", "console.log(1)", "<!doctype html>", "RIFF1234ABCD",
                                "\xff\xff\xff"}) {
    EXPECT_FALSE(kestu::util::sniff_content_type(bytes_of(text)).has_value()) << text;
  }
}

TEST(MimeParse, SniffsFirstExceptForSvg) {
  const auto png = bytes_of("\x89PNG\r\n\x1a\n....");
  const auto text = bytes_of("let a = 1;");
  struct Case {
    const std::vector<std::uint8_t>* bytes;
    std::string_view path;
    std::string_view mime;
  };
  const Case cases[] = {
      {&png, "/image.dat", "image/png"},        // content wins over a misleading name
      {&png, "/script.js", "image/png"},
      {&png, "/logo.svg", "image/svg+xml"},     // never sniffed
      {&text, "/main.js", "text/javascript"},   // nothing recognised: by extension
      {&text, "/route", "text/html"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MimeType::parse(*c.bytes, c.path), c.mime) << c.path;
  }
  // Neither the bytes nor the extension is known here, so the caller's fallback is returned
  // instead of HTML.
  EXPECT_EQ(MimeType::parse_with_fallback(text, "/x.unknown", MimeType::OctetStream), "application/octet-stream");
}

}  // namespace
