/*
 * Checks the media type parser and the value it returns. Text is parsed into a type, a subtype and
 * an ordered list of parameters, or refused as a whole. Type, subtype and parameter names come out
 * in lower case, while parameter values keep their case. The later tests use that parsed value for
 * exact comparison and for writing it back as text.
 */
#include "kestu/util/media_type.hpp"

#include <gtest/gtest.h>

namespace {

using kestu::util::MediaType;
using kestu::util::parse_media_type;

TEST(MediaType, ParsesTypesAndParameters) {
  struct Case {
    const char* text;
    MediaType expected;
  };
  const Case cases[] = {
      {"application/json", {"application", "json", {}}},
      {"  Application/JSON\t", {"application", "json", {}}},
      {"text/plain;charset=UTF-8", {"text", "plain", {{"charset", "UTF-8"}}}},
      {"text/plain ; Charset=utf-8 ;\tformat=flowed", {"text", "plain", {{"charset", "utf-8"}, {"format", "flowed"}}}},
      {"multipart/form-data; boundary=\"a b;c=\\\"d\\\\\"", {"multipart", "form-data", {{"boundary", "a b;c=\"d\\"}}}},
      {"application/vnd.api+json; x=\"\"", {"application", "vnd.api+json", {{"x", ""}}}},
  };
  for (const auto& c : cases) {
    auto parsed = parse_media_type(c.text);
    ASSERT_TRUE(parsed) << c.text << ": " << parsed.error().message;
    EXPECT_EQ(*parsed, c.expected) << c.text;
  }
}

TEST(MediaType, RefusesMalformedText) {
  // Space is refused around "/" and "=" is never optional; a trailing ";" with no parameter after
  // it is an error too.
  for (const char* text : {"", "   ", "json", "application/", "/json", "application /json", "application/ json",
                           "text/plain;", "text/plain; charset", "text/plain; charset=", "text/plain; =utf-8",
                           "text/plain charset=utf-8", "text/plain; a=\"unterminated", "text/plain; a=b c",
                           "text/plain; a=\"x\ny\"", "te(xt/plain", "text/pl@in",
                           // an escaped control character would be written unescaped
                           "text/plain; a=\"x\\\ny\"", "text/plain; a=\"\\\r\"", "text/plain; a=\"\\\x7f\""}) {
    EXPECT_FALSE(parse_media_type(text)) << text;
  }
}

TEST(MediaType, ExactMatchRefusesParameters) {
  // The IPC transport accepts exactly two types; one with a charset is neither.
  EXPECT_TRUE(parse_media_type("APPLICATION/Json")->is_exactly("application", "json"));
  // The arguments are compared without regard to case as well, not just the parsed text.
  EXPECT_TRUE(parse_media_type("application/octet-stream")->is_exactly("Application", "Octet-Stream"));
  EXPECT_FALSE(parse_media_type("application/json; charset=utf-8")->is_exactly("application", "json"));
  // The subtype must be equal in full; a shared prefix is not enough.
  EXPECT_FALSE(parse_media_type("application/jsonx")->is_exactly("application", "json"));
}

TEST(MediaType, SerialisesForMessages) {
  EXPECT_EQ(parse_media_type("Text/Plain")->to_string(), "text/plain");
  EXPECT_EQ(parse_media_type("text/plain;CHARSET=utf-8")->to_string(), "text/plain; charset=utf-8");
  // A value is quoted only when it needs it: utf-8 above is written bare, while this one holds a
  // space and a quote, so it is quoted and its quote escaped again.
  EXPECT_EQ(parse_media_type("a/b; q=\"x y\\\"\"")->to_string(), "a/b; q=\"x y\\\"\"");
  EXPECT_EQ(parse_media_type("a/b")->essence(), "a/b");
}

}  // namespace
