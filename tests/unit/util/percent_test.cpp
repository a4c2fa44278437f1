/*
 * Checks percent encoding and decoding, and the UTF-8 repair that turns arbitrary bytes into valid
 * text. Encoding works byte by byte, so it accepts input that is not UTF-8, and decoding gives
 * back raw bytes without checking them. Decoding has no failure result: an incomplete or non-hex
 * escape stays as it was.
 */
#include "kestu/util/percent.hpp"

#include <gtest/gtest.h>

#include "kestu/util/utf8.hpp"

namespace {

namespace percent = kestu::util::percent;
namespace utf8 = kestu::util::utf8;

TEST(Percent, EncodesLikeEncodeUriComponent) {
  struct Case {
    const char* in;
    const char* out;
  };
  // Expected values are what a browser's encodeURIComponent gives.
  const Case cases[] = {
      {"plugin:event|listen", "plugin%3Aevent%7Clisten"},
      {"AZaz09-_.!~*'()", "AZaz09-_.!~*'()"},
      {"a b/c?d#e&f=g+h%i", "a%20b%2Fc%3Fd%23e%26f%3Dg%2Bh%25i"},
      {"é€😀", "%C3%A9%E2%82%AC%F0%9F%98%80"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(percent::encode(c.in), c.out) << c.in;
  // The explicit length keeps the NUL in the view; a plain literal would end before it.
  EXPECT_EQ(percent::encode(std::string_view("\0\xff", 2)), "%00%FF");
}

TEST(Percent, DecodesAndLeavesInvalidSequences) {
  struct Case {
    const char* in;
    std::string out;
  };
  // In "%%41" the first "%" is not followed by two hex digits, so it is kept alone and reading
  // resumes at the next character, where "%41" becomes "A". A "+" is not turned into a space.
  const Case cases[] = {
      {"plugin%3Aevent%7Clisten", "plugin:event|listen"},
      {"%3a%7c", ":|"},
      {"/a%20b.css", "/a b.css"},
      {"100%", "100%"},
      {"%4", "%4"},
      {"%zz%4g", "%zz%4g"},
      {"%%41", "%A"},
      {"a+b", "a+b"},
      {"%00%FF", std::string("\0\xff", 2)},
  };
  for (const auto& c : cases) EXPECT_EQ(percent::decode(c.in), c.out) << c.in;
  const std::string all_bytes = [] {
    std::string s;
    for (int i = 0; i < 256; ++i) s.push_back(static_cast<char>(i));
    return s;
  }();
  EXPECT_EQ(percent::decode(percent::encode(all_bytes)), all_bytes);
}

TEST(Utf8, LossyReplacesEachInvalidSequenceOnce) {
  struct Case {
    std::string in;
    std::string out;
  };
  // U+FFFD, the replacement character, in UTF-8.
  const std::string r = "\xEF\xBF\xBD";
  const Case cases[] = {
      {"plain é €", "plain é €"},
      {"a\xFF" "b", "a" + r + "b"},
      {"\xC3", r},                             // truncated two-byte sequence
      {"\xE2\x82", r},                         // truncated three-byte sequence: one replacement
      {"\xE2\x82" "A", r + "A"},
      {"\xC0\xAF", r + r},                     // overlong lead byte, then a stray continuation
      {"\xED\xA0\x80", r + r + r},             // a surrogate is not UTF-8
      {"\xF4\x90\x80\x80", r + r + r + r},     // above U+10FFFF
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(utf8::lossy(c.in), c.out) << c.in;
    // Text is valid exactly when the repair changes nothing. That holds for this table because
    // none of its inputs contains U+FFFD already.
    EXPECT_EQ(utf8::is_valid(c.in), c.in == c.out) << c.in;
  }
}

}  // namespace
