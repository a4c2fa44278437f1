#include "kestu/util/mime.hpp"

#include <algorithm>
#include <array>

namespace kestu::util {
namespace {

using Bytes = std::span<const std::uint8_t>;

bool has_at(Bytes bytes, std::size_t offset, std::string_view magic) {
  if (bytes.size() < offset + magic.size()) return false;
  return std::equal(magic.begin(), magic.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                    [](char m, std::uint8_t b) { return static_cast<std::uint8_t>(m) == b; });
}

// A fixed run of bytes at a fixed offset. Magic strings are written with escapes so the
// table reads like the format documentation it comes from.
struct Signature {
  std::size_t offset;
  std::string_view magic;
  std::string_view mime;
};

using namespace std::string_view_literals;

// Longer and more specific signatures come before shorter ones that share a prefix.
constexpr std::array kSignatures{
    // Images.
    Signature{0, "\x89PNG\r\n\x1a\n"sv, "image/png"},
    Signature{0, "\xff\xd8\xff"sv, "image/jpeg"},
    Signature{0, "GIF87a"sv, "image/gif"},
    Signature{0, "GIF89a"sv, "image/gif"},
    Signature{0, "BM"sv, "image/bmp"},
    Signature{0, "\x00\x00\x01\x00"sv, "image/vnd.microsoft.icon"},
    Signature{0, "\x00\x00\x02\x00"sv, "image/x-icon"},
    Signature{0, "II*\x00"sv, "image/tiff"},
    Signature{0, "MM\x00*"sv, "image/tiff"},
    Signature{0, "\xff\x0a"sv, "image/jxl"},
    Signature{0, "\x00\x00\x00\x0cJXL \x0d\x0a\x87\x0a"sv, "image/jxl"},
    Signature{0, "8BPS"sv, "image/vnd.adobe.photoshop"},
    // Audio.
    Signature{0, "ID3"sv, "audio/mpeg"},
    Signature{0, "fLaC"sv, "audio/x-flac"},
    Signature{0, "MThd"sv, "audio/midi"},
    Signature{0, "#!AMR"sv, "audio/amr"},
    // Video.
    Signature{0, "FLV"sv, "video/x-flv"},
    // Fonts.
    Signature{0, "wOFF"sv, "application/font-woff"},
    Signature{0, "wOF2"sv, "application/font-woff"},
    Signature{0, "\x00\x01\x00\x00\x00"sv, "application/font-sfnt"},
    Signature{0, "OTTO"sv, "application/font-sfnt"},
    // Archives.
    Signature{0, "PK\x03\x04"sv, "application/zip"},
    Signature{0, "PK\x05\x06"sv, "application/zip"},
    Signature{0, "\x1f\x8b"sv, "application/gzip"},
    Signature{0, "BZh"sv, "application/x-bzip2"},
    Signature{0, "7z\xbc\xaf\x27\x1c"sv, "application/x-7z-compressed"},
    Signature{0, "\xfd" "7zXZ\x00"sv, "application/x-xz"},
    Signature{0, "Rar!\x1a\x07"sv, "application/vnd.rar"},
    Signature{0, "\x28\xb5\x2f\xfd"sv, "application/zstd"},
    Signature{257, "ustar"sv, "application/x-tar"},
    Signature{0, "\xed\xab\xee\xdb"sv, "application/x-rpm"},
    // Documents and programs.
    Signature{0, "%PDF-"sv, "application/pdf"},
    Signature{0, "{\\rtf"sv, "application/rtf"},
    Signature{0, "%!PS"sv, "application/postscript"},
    Signature{0, "\x00" "asm"sv, "application/wasm"},
    Signature{0, "\x7f" "ELF"sv, "application/x-executable"},
    Signature{0, "SQLite format 3\x00"sv, "application/vnd.sqlite3"},
};

// RIFF containers carry their real type in the form tag at offset 8.
std::optional<std::string_view> sniff_riff(Bytes bytes) {
  if (!has_at(bytes, 0, "RIFF")) return std::nullopt;
  if (has_at(bytes, 8, "WEBP")) return "image/webp";
  if (has_at(bytes, 8, "WAVE")) return "audio/x-wav";
  if (has_at(bytes, 8, "AVI ")) return "video/x-msvideo";
  return std::nullopt;
}

// ISO base media files ("ftyp" box at offset 4) name their flavour in the major brand.
std::optional<std::string_view> sniff_ftyp(Bytes bytes) {
  if (!has_at(bytes, 4, "ftyp") || bytes.size() < 12) return std::nullopt;
  const std::string_view brand(reinterpret_cast<const char*>(bytes.data()) + 8, 4);
  if (brand == "avif" || brand == "avis") return "image/avif";
  if (brand == "heic" || brand == "heix" || brand == "heim" || brand == "heis") return "image/heic";
  if (brand == "mif1" || brand == "msf1") return "image/heif";
  if (brand == "M4A " || brand == "M4B ") return "audio/m4a";
  if (brand == "M4V " || brand == "M4VH" || brand == "M4VP") return "video/x-m4v";
  if (brand == "qt  ") return "video/quicktime";
  if (brand.starts_with("3g2")) return "video/3gpp2";
  if (brand.starts_with("3gp")) return "video/3gpp";
  if (brand == "crx ") return "image/x-canon-cr3";
  return "video/mp4";
}

// Matroska and WebM share the EBML header; the doctype near the start tells them apart.
std::optional<std::string_view> sniff_ebml(Bytes bytes) {
  if (!has_at(bytes, 0, "\x1a\x45\xdf\xa3")) return std::nullopt;
  const std::size_t window = std::min<std::size_t>(bytes.size(), 64);
  for (std::size_t i = 4; i + 4 <= window; ++i) {
    if (has_at(bytes, i, "webm")) return "video/webm";
  }
  return "video/x-matroska";
}

std::optional<std::string_view> sniff_ogg(Bytes bytes) {
  if (!has_at(bytes, 0, "OggS")) return std::nullopt;
  if (has_at(bytes, 28, "OpusHead")) return "audio/opus";
  if (has_at(bytes, 28, "\x80theora")) return "video/ogg";
  return "audio/ogg";
}

// An MPEG audio file without an ID3 tag starts directly with a frame header: eleven set
// sync bits, a layer other than "reserved", and a bit rate index other than "bad".
std::optional<std::string_view> sniff_mpeg_frame(Bytes bytes) {
  if (bytes.size() < 3 || bytes[0] != 0xff || (bytes[1] & 0xe0) != 0xe0) return std::nullopt;
  if ((bytes[1] & 0x06) == 0) return std::nullopt;
  if ((bytes[2] & 0xf0) == 0xf0) return std::nullopt;
  return "audio/mpeg";
}

}  // namespace

std::optional<std::string_view> sniff_content_type(Bytes bytes) {
  for (auto sniff : {sniff_riff, sniff_ftyp, sniff_ebml, sniff_ogg}) {
    if (auto found = sniff(bytes)) return found;
  }
  for (const Signature& s : kSignatures) {
    if (has_at(bytes, s.offset, s.magic)) return s.mime;
  }
  return sniff_mpeg_frame(bytes);
}

std::string_view MimeType::text() const {
  switch (value) {
    case Css: return "text/css";
    case Csv: return "text/csv";
    case Html: return "text/html";
    case Ico: return "image/vnd.microsoft.icon";
    case Js: return "text/javascript";
    case Json: return "application/json";
    case JsonLd: return "application/ld+json";
    case Mp4: return "video/mp4";
    case OctetStream: return "application/octet-stream";
    case Rtf: return "application/rtf";
    case Svg: return "image/svg+xml";
    case Txt: return "text/plain";
  }
  return "text/html";
}

MimeType MimeType::parse_from_uri_with_fallback(std::string_view path, MimeType fallback) {
  const auto dot = path.rfind('.');
  const std::string_view ext = dot == std::string_view::npos ? path : path.substr(dot + 1);
  struct Entry {
    std::string_view ext;
    Value mime;
  };
  static constexpr std::array kByExtension{
      Entry{"js", Js},     Entry{"mjs", Js},    Entry{"bin", OctetStream}, Entry{"css", Css},
      Entry{"less", Css},  Entry{"sass", Css},  Entry{"styl", Css},        Entry{"csv", Csv},
      Entry{"ico", Ico},   Entry{"mp4", Mp4},   Entry{"rtf", Rtf},         Entry{"svg", Svg},
      Entry{"txt", Txt},   Entry{"html", Html}, Entry{"json", Json},       Entry{"jsonld", JsonLd},
  };
  for (const Entry& e : kByExtension) {
    if (e.ext == ext) return e.mime;
  }
  return fallback;
}

std::string MimeType::parse_with_fallback(Bytes bytes, std::string_view path, MimeType fallback) {
  if (path.ends_with(".svg")) return std::string(parse_from_uri_with_fallback(path, fallback).text());
  const auto sniffed = sniff_content_type(bytes);
  if (!sniffed || *sniffed == "text/plain") return std::string(parse_from_uri_with_fallback(path, fallback).text());
  return std::string(*sniffed);
}

}  // namespace kestu::util
