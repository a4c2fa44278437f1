#include "inline_scripts.hpp"

#include <glib.h>

#include <algorithm>
#include <array>
#include <cctype>

#include "kestu/util/ascii.hpp"

namespace kestu::tools {
namespace {

// True when the attribute list of a start tag names a "src" attribute.
bool has_src_attribute(std::string_view attributes) {
  const std::string attrs = util::ascii_lower(attributes);
  for (std::size_t pos = attrs.find("src"); pos != std::string::npos; pos = attrs.find("src", pos + 1)) {
    // The space before the name rules out "data-src", where "src" follows a hyphen.
    const bool starts_name = pos > 0 && std::isspace(static_cast<unsigned char>(attrs[pos - 1]));
    std::size_t after = pos + 3;
    while (after < attrs.size() && std::isspace(static_cast<unsigned char>(attrs[after]))) ++after;
    const bool ends_name = after >= attrs.size() || attrs[after] == '=' || attrs[after] == '/';
    if (starts_name && ends_name) return true;
  }
  return false;
}

}  // namespace

std::vector<std::string_view> inline_scripts(std::string_view html) {
  std::vector<std::string_view> out;
  // Positions found in this copy are applied to `html`, so lowercasing must not shift any byte.
  const std::string folded = util::ascii_lower(html);
  std::size_t pos = 0;
  while ((pos = folded.find("<script", pos)) != std::string::npos) {
    const std::size_t name_end = pos + 7;
    if (name_end < folded.size() && !std::isspace(static_cast<unsigned char>(folded[name_end])) &&
        folded[name_end] != '>') {
      pos = name_end;  // "<scripts>" or similar is another element
      continue;
    }
    const std::size_t tag_end = folded.find('>', name_end);
    if (tag_end == std::string::npos) break;
    const std::size_t close = folded.find("</script", tag_end + 1);
    if (close == std::string::npos) break;
    if (!has_src_attribute(html.substr(name_end, tag_end - name_end))) {
      // For "<script>a</script>", tag_end is 7 and close is 9, so the body is one character from
      // position 8. An empty element adds an empty view.
      out.push_back(html.substr(tag_end + 1, close - tag_end - 1));
    }
    pos = close + 8;
  }
  return out;
}

std::string sha256_source(std::string_view text) {
  GChecksum* checksum = g_checksum_new(G_CHECKSUM_SHA256);
  g_checksum_update(checksum, reinterpret_cast<const guchar*>(text.data()), static_cast<gssize>(text.size()));
  std::array<guint8, 32> digest{};
  // Passed in as the buffer's capacity and set by GLib to the number of bytes written.
  gsize length = digest.size();
  g_checksum_get_digest(checksum, digest.data(), &length);
  g_checksum_free(checksum);
  gchar* encoded = g_base64_encode(digest.data(), length);
  std::string out = std::string("'sha256-") + encoded + "'";
  g_free(encoded);
  return out;
}

}  // namespace kestu::tools
