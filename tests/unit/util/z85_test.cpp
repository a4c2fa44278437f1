/*
 * Checks Z85 encoding and decoding against a known vector, a round trip, the smallest and largest
 * groups, and malformed input.
 */
#include "kestu/util/z85.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

namespace z85 = kestu::util::z85;

TEST(Z85, RfcTestVector) {
  const std::vector<std::uint8_t> bytes{0x86, 0x4F, 0xD2, 0x6F, 0xB5, 0x59, 0xF7, 0x5B};
  EXPECT_EQ(z85::encode(bytes).value(), "HelloWorld");
  EXPECT_EQ(z85::decode("HelloWorld").value(), bytes);
}

TEST(Z85, RoundTripsEveryByteValueAndExtremes) {
  std::vector<std::uint8_t> all(256);
  for (int i = 0; i < 256; ++i) all[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
  auto text = z85::encode(all);
  ASSERT_TRUE(text);
  // Four bytes become five characters: 256 / 4 * 5 = 320.
  EXPECT_EQ(text->size(), 320u);
  EXPECT_EQ(z85::decode(*text).value(), all);

  EXPECT_EQ(z85::encode(std::vector<std::uint8_t>{0, 0, 0, 0}).value(), "00000");
  EXPECT_EQ(z85::encode(std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF, 0xFF}).value(), "%nSc0");
  EXPECT_EQ(z85::encode(std::vector<std::uint8_t>{}).value(), "");
  // The invoke key: 16 bytes give 20 characters.
  EXPECT_EQ(z85::encode(std::vector<std::uint8_t>(16, 0x5A)).value().size(), 20u);
}

TEST(Z85, RefusesMalformedInput) {
  for (std::size_t n : {1u, 2u, 3u, 5u, 7u}) {
    EXPECT_FALSE(z85::encode(std::vector<std::uint8_t>(n, 1))) << n;
  }
  // Lengths 4 and 9 are not multiples of five, and the quote and the space are outside the
  // alphabet. "%nSc1" is one more than "%nSc0", the text of 0xFFFFFFFF, so it no longer fits 32
  // bits; "#####" is larger still.
  for (const char* text : {"Hell", "HelloWorl", "Hello\"orld", "Hello orld", "%nSc1", "#####"}) {
    EXPECT_FALSE(z85::decode(text)) << text;
  }
}

}  // namespace
