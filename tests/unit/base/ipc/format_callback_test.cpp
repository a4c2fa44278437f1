/*
 * Checks the JavaScript text that hands a result to a callback the page has registered under a
 * number. format_raw takes ready-made JSON text and chooses between a plain literal and a
 * JSON.parse call, format serialises a value first, and format_raw_js inserts an expression as it
 * stands. The format_result functions also pick which of two callbacks receives the outcome.
 */
#include <gtest/gtest.h>

#include <string>

#include "kestu/ipc/format_callback.hpp"

namespace kestu::ipc {
namespace {

using Json = nlohmann::json;

std::string call(std::uint32_t id, const std::string& expression) {
  return "window.__KESTU_INTERNALS__.runCallback(" + std::to_string(id) + ", " + expression + ")";
}

// A JSON array text of exactly `size` bytes: ["xxx...x"].
std::string array_of_size(std::size_t size, const std::string& inner = "") {
  // The frame takes four bytes, two on each side, so size must be at least the length of inner
  // plus 4; the subtraction is unsigned and would wrap around below that. For 10240 bytes and no
  // inner text, 10236 letters are filled in.
  std::string text = "[\"" + inner;
  text += std::string(size - text.size() - 2, 'x');
  text += "\"]";
  return text;
}

TEST(FormatRaw, SmallValuesAndScalarsAreLiterals) {
  EXPECT_EQ(format_raw(CallbackFn{7}, "42"), call(7, "42"));
  EXPECT_EQ(format_raw(CallbackFn{4294967295u}, "null"), call(4294967295u, "null"));
  // The limit is inclusive: 10240 bytes still go out as a literal, and the next test shows 10241
  // being wrapped.
  const std::string at_limit = array_of_size(kMaxJsonLiteralLength);
  ASSERT_EQ(at_limit.size(), 10240u);
  EXPECT_EQ(format_raw(CallbackFn{1}, at_limit), call(1, at_limit));
  // A string is never wrapped, however long.
  const std::string long_string = "\"" + std::string(20000, 'q') + "\"";
  EXPECT_EQ(format_raw(CallbackFn{1}, long_string), call(1, long_string));
}

TEST(FormatRaw, LargeObjectsAndArraysGoThroughJsonParse) {
  const std::string just_over = array_of_size(kMaxJsonLiteralLength + 1);
  EXPECT_EQ(format_raw(CallbackFn{3}, just_over), call(3, "JSON.parse('" + just_over + "')"));

  const std::string object = "{\"k\":\"" + std::string(10300, 'y') + "\"}";
  EXPECT_EQ(format_raw(CallbackFn{3}, object), call(3, "JSON.parse('" + object + "')"));
}

TEST(FormatRaw, WrappedTextIsEscapedForASingleQuotedLiteral) {
  // Backslashes and single quotes are escaped; line breaks (whitespace between the tokens of a
  // ready-made JSON text) are escaped so that the literal does not end early; U+2028 and
  // U+2029 are legal inside a string literal and pass unchanged.
  const std::string padding(kMaxJsonLiteralLength, 'x');
  // The padding alone is as long as the limit, so the text is sure to be wrapped. A JSON \" needs
  // its backslash doubled to survive the JavaScript literal, giving \\", while the double quote
  // itself stays as it is between single quotes.
  const std::string text = "[\r\n\"it's \\\"q\\\" \\\\ \xE2\x80\xA8\xE2\x80\xA9" + padding + "\"]";
  const std::string escaped = "[\\r\\n\"it\\'s \\\\\"q\\\\\" \\\\\\\\ \xE2\x80\xA8\xE2\x80\xA9" + padding + "\"]";
  EXPECT_EQ(format_raw(CallbackFn{9}, text), call(9, "JSON.parse('" + escaped + "')"));
}

TEST(FormatCallback, FormatAndResults) {
  EXPECT_EQ(*format(CallbackFn{5}, "he said \"hi\""), call(5, R"("he said \"hi\"")"));
  EXPECT_EQ(format_raw_js(CallbackFn{5}, "new Uint8Array([1]).buffer"), call(5, "new Uint8Array([1]).buffer"));

  using JsonResult = std::expected<Json, Json>;
  // The first callback gets the value and the second the error. The outer result only says whether
  // a script could be built.
  EXPECT_EQ(*format_result(JsonResult(Json{{"a", 1}}), CallbackFn{1}, CallbackFn{2}), call(1, R"({"a":1})"));
  EXPECT_EQ(*format_result(JsonResult(nullptr), CallbackFn{1}, CallbackFn{2}), call(1, "null"));
  EXPECT_EQ(*format_result(JsonResult(std::unexpected(Json("boom"))), CallbackFn{1}, CallbackFn{2}), call(2, R"("boom")"));

  using RawResult = std::expected<std::string, Json>;
  EXPECT_EQ(*format_result_raw(RawResult("[1,2]"), CallbackFn{1}, CallbackFn{2}), call(1, "[1,2]"));
  EXPECT_EQ(*format_result_raw(RawResult(std::unexpected(Json(3))), CallbackFn{1}, CallbackFn{2}), call(2, "3"));
}

TEST(FormatCallback, ValueThatCannotBeSerialisedIsAnError) {
  // The byte 0xff is not valid UTF-8, so serialising fails. The failure is returned to the caller,
  // and no script for either callback is made.
  auto script = format_result(std::expected<Json, Json>(Json(std::string("\xff"))), CallbackFn{1}, CallbackFn{2});
  ASSERT_FALSE(script);
  EXPECT_EQ(script.error().kind(), ErrorKind::Json);
  EXPECT_NE(script.error().message().find("UTF-8"), std::string::npos) << script.error().message();
}

}  // namespace
}  // namespace kestu::ipc
