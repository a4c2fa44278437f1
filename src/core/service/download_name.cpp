/*
 * Reduces a suggested name to one plain file-name component, then finds a variant of it that is
 * free. The two public functions are meant to run in that order, since unique_download_name takes
 * its input as it is and leaves the test for existing files to the callback.
 */
#include "core/service/download_name.hpp"

#include <array>

namespace kestu::service {

namespace {

// Long enough for any real name, short enough that " (NNN)" and a ".part" suffix still fit
// in a file-name component of 255 bytes.
constexpr std::size_t kMaxBytes = 200;

// Cuts at a character boundary so that a UTF-8 name stays valid.
std::string truncate_utf8(std::string s, std::size_t max) {
  if (s.size() <= max) return s;
  // A byte of the form 10xxxxxx continues a character, so the cut moves back to that character's
  // first byte and drops it whole. With max 200 and a three-byte character at 199 to 201, end
  // becomes 199.
  std::size_t end = max;
  while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) --end;
  s.resize(end);
  return s;
}

std::size_t extension_start(const std::string& name) {
  static constexpr std::array<std::string_view, 4> kDouble{".tar.gz", ".tar.xz", ".tar.bz2", ".tar.zst"};
  // Checked before the last dot, which would split "a.tar.gz" into "a.tar" and ".gz". The name
  // must be longer than the extension, so that a stem is left.
  for (auto ext : kDouble)
    if (name.size() > ext.size() && name.ends_with(ext)) return name.size() - ext.size();
  const auto dot = name.rfind('.');
  return dot == std::string::npos || dot == 0 ? name.size() : dot;
}

}  // namespace

std::string safe_download_name(std::string_view suggested) {
  if (const auto sep = suggested.find_last_of("/\\"); sep != std::string_view::npos)
    suggested.remove_prefix(sep + 1);
  std::string out;
  for (char c : suggested) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f) continue;
    out += c;
  }
  // Leading dots and spaces go together, so " ..a" becomes "a"; a name made only of them becomes
  // empty and ends as "download".
  const auto first = out.find_first_not_of(". ");
  out = first == std::string::npos ? std::string{} : out.substr(first);
  while (!out.empty() && (out.back() == ' ' || out.back() == '.')) out.pop_back();
  out = truncate_utf8(std::move(out), kMaxBytes);
  return out.empty() ? "download" : out;
}

std::optional<std::string> unique_download_name(const std::string& name, const std::function<bool(const std::string&)>& taken) {
  if (!taken(name)) return name;
  const std::size_t ext = extension_start(name);
  const std::string stem = name.substr(0, ext), extension = name.substr(ext);
  for (unsigned n = 1; n < 10000; ++n) {
    std::string candidate = stem + " (" + std::to_string(n) + ")" + extension;
    if (!taken(candidate)) return candidate;
  }
  return std::nullopt;
}

}  // namespace kestu::service
