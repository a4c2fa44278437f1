// layer: util. Media types and MIME sniffing. A parsed media type writes text that parses
// back to it; sniffing names one of a few types, and the served type is a valid header value.
#include <set>

#include "target.hpp"
#include "kestu/util/media_type.hpp"
#include "kestu/util/mime.hpp"

KESTU_FUZZ_TARGET(media_type_mime) {
  using kestu::fuzz::require;
  const std::string_view text = kestu::fuzz::text(data);
  if (auto type = kestu::util::parse_media_type(text)) {
    auto again = kestu::util::parse_media_type(type->to_string());
    require(again.has_value(), "the written media type parses");
    require(*again == *type, "the written media type reads back as itself");
    require(again->to_string() == type->to_string(), "writing is stable");
  }
  if (auto sniffed = kestu::util::sniff_content_type(data)) require(!sniffed->empty(), "a sniffed type has a name");
  const auto [path, bytes] = kestu::fuzz::split(data);
  const std::string served = kestu::util::MimeType::parse(
      std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), path);
  require(!served.empty(), "every asset is served with a type");
  for (const char c : served) {
    require(static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7f, "the type is a visible header value");
  }
  if (path.ends_with(".svg")) require(served == "image/svg+xml", "SVG goes by its extension");
}
