// layer: util. Percent-coding and UTF-8 repair: encoding is undone by decoding, encoded text
// is plain ASCII, and repaired text is valid UTF-8 that leaves valid text alone.
#include "target.hpp"
#include "kestu/util/percent.hpp"
#include "kestu/util/utf8.hpp"

KESTU_FUZZ_TARGET(percent_utf8) {
  using kestu::fuzz::require;
  namespace percent = kestu::util::percent;
  namespace utf8 = kestu::util::utf8;
  const std::string_view bytes = kestu::fuzz::text(data);

  const std::string encoded = percent::encode(bytes);
  require(percent::decode(encoded) == bytes, "decoding undoes encoding");
  for (const char c : encoded) require(static_cast<unsigned char>(c) > 0x20 && static_cast<unsigned char>(c) < 0x7f, "encoded text is visible ASCII");
  require(percent::decode(bytes).size() <= bytes.size(), "decoding never lengthens");

  const std::string repaired = utf8::lossy(bytes);
  require(utf8::is_valid(repaired), "repaired text is valid UTF-8");
  require(!utf8::is_valid(bytes) || repaired == bytes, "valid text is left alone");
  require(utf8::lossy(repaired) == repaired, "repair is idempotent");
}
