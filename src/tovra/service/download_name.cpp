#include "tovra/service/download_name.hpp"

#include <array>

#include "kestu/util/utf8.hpp"

namespace tovra::service {

namespace {

// Longer than any real extension; a longer "extension" is part of the name and may be cut.
constexpr std::size_t kMaxExtensionBytes = 16;

// Decodes the code point at `i` of valid UTF-8 and moves `i` past it.
char32_t next_code_point(std::string_view s, std::size_t& i) {
  const auto lead = static_cast<unsigned char>(s[i]);
  const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  char32_t cp = length == 1 ? lead : lead & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  i += length;
  return cp;
}

// Characters that show nothing or steer how the rest is shown: C0 and C1 controls, the line
// and paragraph separators, and Unicode's format characters (general category Cf: soft hyphen,
// bidirectional marks, embeddings, overrides and isolates, zero-width characters, the word
// joiner and invisible operators, the byte order mark, interlinear annotations, tags).
bool hidden(char32_t c) {
  struct Range {
    char32_t first, last;
  };
  static constexpr std::array<Range, 23> kHidden{{
      {0x0000, 0x001F},   {0x007F, 0x009F},   {0x00AD, 0x00AD},   {0x0600, 0x0605},   {0x061C, 0x061C},
      {0x06DD, 0x06DD},   {0x070F, 0x070F},   {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x180E, 0x180E},
      {0x200B, 0x200F},   {0x2028, 0x202E},   {0x2060, 0x2064},   {0x2066, 0x206F},   {0xFEFF, 0xFEFF},
      {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD}, {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3},
      {0x1D173, 0x1D17A}, {0xE0001, 0xE0001}, {0xE0020, 0xE007F},
  }};
  for (const Range& r : kHidden)
    if (c >= r.first && c <= r.last) return true;
  return false;
}

bool trimmed(char c) { return c == ' ' || c == '.'; }

// The end of a cut at most `max` bytes into valid UTF-8 that falls on a character boundary.
std::size_t utf8_cut(std::string_view s, std::size_t max) {
  if (s.size() <= max) return s.size();
  std::size_t end = max;
  while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) --end;
  return end;
}

}  // namespace

std::size_t download_extension_start(std::string_view name) {
  static constexpr std::array<std::string_view, 4> kDouble{".tar.gz", ".tar.xz", ".tar.bz2", ".tar.zst"};
  for (auto ext : kDouble)
    if (name.size() > ext.size() && name.ends_with(ext)) return name.size() - ext.size();
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0 || name.size() - dot > kMaxExtensionBytes ||
      name.find(' ', dot) != std::string_view::npos)
    return name.size();
  return dot;
}

std::string safe_download_name(std::string_view suggested) {
  if (const auto sep = suggested.find_last_of("/\\"); sep != std::string_view::npos)
    suggested.remove_prefix(sep + 1);
  const std::string text = kestu::util::utf8::lossy(suggested);
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t start = i;
    if (!hidden(next_code_point(text, i))) out.append(text, start, i - start);
  }
  // Neither hidden (a leading dot) nor ending in what some tools drop or show as nothing.
  const auto first = out.find_first_not_of(". ");
  if (first == std::string::npos) return "download";
  out.erase(0, first);
  while (trimmed(out.back())) out.pop_back();
  if (out.size() > kMaxDownloadNameBytes) {
    // The type stays visible: only the stem is shortened, and the cut is trimmed again.
    const std::size_t ext = download_extension_start(out);
    const std::string extension = out.substr(ext);
    std::string stem = out.substr(0, utf8_cut(std::string_view(out).substr(0, ext), kMaxDownloadNameBytes - extension.size()));
    while (!stem.empty() && trimmed(stem.back())) stem.pop_back();
    out = stem + extension;
  }
  return out;
}

std::optional<std::string> unique_download_name(const std::string& name, const std::function<bool(const std::string&)>& taken) {
  if (!taken(name)) return name;
  const std::size_t ext = download_extension_start(name);
  const std::string stem = name.substr(0, ext), extension = name.substr(ext);
  for (unsigned n = 1; n < 10000; ++n) {
    std::string candidate = stem + " (" + std::to_string(n) + ")" + extension;
    if (!taken(candidate)) return candidate;
  }
  return std::nullopt;
}

}  // namespace tovra::service
