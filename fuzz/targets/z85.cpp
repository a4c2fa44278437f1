// layer: util. Z85: encoding is undone by decoding, five characters per four bytes, and text
// that decodes is the encoding of what it decodes to.
#include "target.hpp"
#include "kestu/util/z85.hpp"

KESTU_FUZZ_TARGET(z85) {
  using kestu::fuzz::require;
  namespace z85 = kestu::util::z85;
  auto encoded = z85::encode(data);
  require(encoded.has_value() == (data.size() % 4 == 0), "exactly inputs of whole groups encode");
  if (encoded) {
    require(encoded->size() == data.size() / 4 * 5, "five characters per group");
    auto back = z85::decode(*encoded);
    require(back && std::equal(back->begin(), back->end(), data.begin(), data.end()), "decoding undoes encoding");
  }
  const std::string_view text = kestu::fuzz::text(data);
  if (auto decoded = z85::decode(text)) {
    auto again = z85::encode(*decoded);
    require(again && *again == text, "decodable text is the encoding of its bytes");
  }
}
