/*
 * Tests the two layers of the template engine. json_expression turns a value into a JSON.parse
 * call that can stand in a script, and render puts such expressions, or raw code, in place of the
 * placeholders of a template. The first is checked by undoing its escaping by hand and parsing
 * what is left, the second by exact output. Errors come back as text that must name the
 * placeholder at fault.
 */
#include "kestu/scripts/template.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kestu::scripts::json_expression;
using kestu::scripts::render;
using kestu::scripts::TemplateValues;
using nlohmann::json;

// Reads back what a JavaScript engine would see: the text of the single-quoted
// literal inside JSON.parse('...'). Any escape other than \\ and \' (which the
// renderer never writes) fails the test, as does a quote that ends the literal early.
std::string parse_argument(const std::string& expression) {
  const std::string head = "JSON.parse('";
  EXPECT_TRUE(expression.starts_with(head)) << expression;
  std::string text;
  std::size_t i = head.size();
  for (; i < expression.size(); ++i) {
    const char c = expression[i];
    // A bare quote ends the literal. Whatever follows it is compared after the loop, so a value
    // that broke out would leave more than the closing two characters.
    if (c == '\'') break;
    if (c == '\\') {
      // Steps to the escaped character and keeps it alone, so \' in the expression becomes a plain
      // quote in the result.
      ++i;
      EXPECT_TRUE(i < expression.size() && (expression[i] == '\\' || expression[i] == '\'')) << expression;
      if (i < expression.size()) text += expression[i];
      continue;
    }
    EXPECT_NE(c, '\n') << "a raw line break ends the literal";
    text += c;
  }
  EXPECT_EQ(expression.substr(i), "')") << "the literal must end only at the closing quote";
  return text;
}

TEST(TemplateJson, HostileValuesSurviveTheRoundTripAndCannotBreakOut) {
  // The values mix quotes, backslashes, markup, line breaks and placeholder look-alikes. The
  // backslash next to a quote catches escaping done in the wrong order, where one escape would
  // undo the other.
  const std::vector<json> cases = {
      "plain",
      "it's",
      "back\\slash and \\' together",
      "</script><script>alert(1)</script>",
      "<!-- comment",
      "line\nbreak\r\ttab",
      "separators \u2028 and \u2029",
      "'); alert(1); ('",
      "\"quoted\"",
      "__RAW_code__ and __TEMPLATE_x__",
      "",
      json{{"pattern", "brownfield"}, {"nested", {1, "</SCRIPT>", nullptr, true}}},
      42,
      nullptr,
  };
  for (const json& value : cases) {
    SCOPED_TRACE(value.dump());
    auto expression = json_expression(value);
    ASSERT_TRUE(expression.has_value());
    // Comparing parsed values and not text leaves the renderer free to choose its escapes, as long
    // as the meaning is the same.
    EXPECT_EQ(json::parse(parse_argument(*expression)), value);
    // With no '<' at all, neither a closing script tag nor an HTML comment can appear when the
    // script is embedded in a page.
    EXPECT_EQ(expression->find('<'), std::string::npos);
    // JavaScript engines before ES2019 treat these two separators as line ends inside a string
    // literal, though JSON allows them raw.
    EXPECT_EQ(expression->find("\u2028"), std::string::npos);
    EXPECT_EQ(expression->find("\u2029"), std::string::npos);
  }
}

TEST(TemplateJson, FreezeOptionAddsTheReviver) {
  auto expression = json_expression(json{{"a", 1}}, {.freeze = true});
  ASSERT_TRUE(expression.has_value());
  // JSON.parse calls the reviver for every value, inner ones first, so nested objects are frozen
  // too and not just the outermost.
  EXPECT_EQ(*expression, R"(JSON.parse('{"a":1}',(_,v)=>Object.freeze(v)))");
}

TEST(TemplateJson, TextThatIsNotUtf8IsAnError) {
  EXPECT_FALSE(json_expression(std::string("bad \xFF byte")).has_value());
  TemplateValues values;
  // 0xC3 opens a two-byte UTF-8 sequence, and here the second byte is missing.
  values.json("x", std::string("\xC3"));
  auto out = render("__TEMPLATE_x__", values);
  ASSERT_FALSE(out.has_value());
  EXPECT_NE(out.error().find("__TEMPLATE_x__"), std::string::npos);
}

TEST(TemplateRender, ReplacesEveryPlaceholderOnceAndLeavesOtherTextAlone) {
  TemplateValues values;
  // The values are chosen to contain placeholders themselves, so a second pass over the output
  // would change the results below.
  values.json("name", "main")
      .json("os_name", "linux")
      .raw("code", "run(__TEMPLATE_name__)")  // inserted text is not scanned again
      .json("tricky", "__RAW_code__");
  struct Case {
    std::string tmpl;
    std::string expected;
  };
  // A name may contain single underscores, as os_name does, and an extra underscore in front stays
  // in the output. A marker with an empty name, a space in the name or no end is ordinary text and
  // not an error.
  const std::vector<Case> cases = {
      {"a = __TEMPLATE_name__; b = __TEMPLATE_name__",
       R"(a = JSON.parse('"main"'); b = JSON.parse('"main"'))"},
      {"__RAW_code__;", "run(__TEMPLATE_name__);"},
      {"x(__TEMPLATE_tricky__)", R"(x(JSON.parse('"__RAW_code__"')))"},
      {"window.__KESTU_INTERNALS__.__KESTU_PATTERN__", "window.__KESTU_INTERNALS__.__KESTU_PATTERN__"},
      {"___TEMPLATE_os_name__", R"(_JSON.parse('"linux"'))"},
      {"__TEMPLATE___ and __RAW_ x__ and __TEMPLATE_", "__TEMPLATE___ and __RAW_ x__ and __TEMPLATE_"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tmpl);
    auto out = render(c.tmpl, values);
    ASSERT_TRUE(out.has_value()) << out.error();
    EXPECT_EQ(*out, c.expected);
  }
}

TEST(TemplateRender, AMissingValueIsAnErrorNamingThePlaceholder) {
  TemplateValues values;
  // One value of each kind, so that the cases can ask for an existing name through the wrong
  // prefix.
  values.json("present", 1).raw("code", "x");
  struct Case {
    std::string tmpl;
    std::string placeholder;
  };
  // The first case has a good placeholder before the bad one: the whole render must fail and not
  // return a half-filled script.
  const std::vector<Case> cases = {
      {"__TEMPLATE_present__ __TEMPLATE_absent__", "__TEMPLATE_absent__"},
      {"__RAW_absent__", "__RAW_absent__"},
      // A value given for the other kind of placeholder does not count.
      {"__TEMPLATE_code__", "__TEMPLATE_code__"},
      {"__RAW_present__", "__RAW_present__"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tmpl);
    auto out = render(c.tmpl, values);
    ASSERT_FALSE(out.has_value());
    EXPECT_NE(out.error().find(c.placeholder), std::string::npos) << out.error();
  }
}

}  // namespace
