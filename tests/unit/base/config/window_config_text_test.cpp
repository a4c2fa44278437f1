/*
 * Feeds the parser JSON as text, to cover what an already built JSON object cannot hold: a key
 * repeated in the document, the order in which faults occur, and broken syntax. It also decodes
 * one nested document through both the text and the object entry points and requires equal
 * results.
 */
#include <gtest/gtest.h>

#include "kestu/config/window_config.hpp"

namespace kestu {
namespace {

TEST(WindowConfigText, RejectsRepeatedKeys) {
  struct Case {
    const char* text;
    const char* error;
  };
  // Repeats are caught inside nested objects as well, and a name and its alias count as the same
  // key. In the last row the wrong type of the first title is reported before its repeat is
  // reached.
  const Case cases[] = {
      {R"({"title": "a", "title": "b"})", "duplicate field `title`"},
      {R"({"alwaysOnTop": true, "always-on-top": false})", "duplicate field `alwaysOnTop`"},
      {R"({"windowEffects": {"effects": [], "radius": 1, "radius": 2}})", "duplicate field `radius`"},
      // The first fault in document order is the one reported.
      {R"({"colour": 1, "title": "a", "title": "b"})", nullptr},
      {R"({"title": 1, "title": "b"})", "invalid type: integer `1`, expected a string"},
  };
  for (const auto& c : cases) {
    auto parsed = parse_window_config_text(c.text);
    ASSERT_FALSE(parsed.has_value()) << c.text;
    if (c.error != nullptr) {
      EXPECT_EQ(parsed.error(), c.error) << c.text;
    } else {
      EXPECT_TRUE(parsed.error().starts_with("unknown field `colour`")) << parsed.error();
    }
  }
}

TEST(WindowConfigText, ParsesNestedValuesAsTheObjectFormDoes) {
  const char* text = R"({"label": "w2", "width": 640, "backgroundColor": [1, 2, 3],
    "windowEffects": {"effects": ["blur", "mica"], "color": {"red": 1, "green": 2, "blue": 3, "alpha": 4}},
    "trafficLightPosition": {"Physical": [3, -4]}, "dataStoreIdentifier": [0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,7]})";
  auto from_text = parse_window_config_text(text);
  ASSERT_TRUE(from_text.has_value()) << from_text.error();
  auto from_value = parse_window_config(nlohmann::json::parse(text));
  ASSERT_TRUE(from_value.has_value());
  EXPECT_EQ(*from_text, *from_value);
  EXPECT_EQ(from_text->label, "w2");
  ASSERT_TRUE(from_text->traffic_light_position.has_value());
  // The array form gives x first and then y, so [3, -4] becomes x 3 and y -4.
  EXPECT_EQ(std::get<PhysicalPosition>(*from_text->traffic_light_position), (PhysicalPosition{3, -4}));
  EXPECT_EQ(from_text->window_effects->effects.size(), 2u);
  EXPECT_EQ(from_text->data_store_identifier->back(), 7);
}

TEST(WindowConfigText, ReportsSyntaxErrorsAndNonObjects) {
  auto broken = parse_window_config_text(R"({"title": )");
  ASSERT_FALSE(broken.has_value());
  EXPECT_TRUE(broken.error().starts_with("parse error")) << broken.error();
  // Valid JSON that is not an object passes the syntax stage and gets the same message as the
  // object form gives.
  auto list = parse_window_config_text("[1, 2]");
  ASSERT_FALSE(list.has_value());
  EXPECT_EQ(list.error(), "invalid type: sequence, expected struct WindowConfig");
  auto empty = parse_window_config_text("{}");
  ASSERT_TRUE(empty.has_value());
  EXPECT_EQ(*empty, WindowConfig{});
}

}  // namespace
}  // namespace kestu
