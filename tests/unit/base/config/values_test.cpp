/*
 * Covers the decoding of JSON settings into colors, sizes, positions and window options, and the
 * encoding back to JSON. Most tests walk a table of inputs with the expected value or the exact
 * error text. Strictness depends on the type: colors and geometry refuse whatever does not fit,
 * while theme and title bar style turn unknown words into a default. Round trips feed the
 * encoder's output to the decoder, so both sides must change together.
 */
#include <gtest/gtest.h>

#include "kestu/config/color.hpp"
#include "kestu/config/geometry.hpp"
#include "kestu/config/window_options.hpp"

namespace kestu {
namespace {

using nlohmann::json;

constexpr const char* kHexLength =
    "Invalid hex color length, must be either 3, 6 or 8, for example: #fff, #ffffff, or #ffffffff";
// Shared by all non-string inputs that fail, whether the type, the length or a single component is
// wrong.
constexpr const char* kNoShape = "data did not match any variant of untagged enum Color";

// The leading # is optional and letter case does not matter. Short forms double each digit, so a1B
// becomes aa, 11, bb. Alpha is 255 when a hex text or an array leaves it out.
TEST(ColorDecode, AcceptedForms) {
  struct Case {
    json value;
    Color color;
  };
  const Case cases[] = {
      {"#fff", {255, 255, 255, 255}},
      {"a1B", {0xaa, 0x11, 0xbb, 255}},
      {"#102030", {0x10, 0x20, 0x30, 255}},
      {"102030", {0x10, 0x20, 0x30, 255}},
      {"#10203040", {0x10, 0x20, 0x30, 0x40}},
      {json::array({1, 2, 3}), {1, 2, 3, 255}},
      {json::array({1, 2, 3, 0}), {1, 2, 3, 0}},
      {json{{"red", 255}, {"green", 0}, {"blue", 7}, {"alpha", 128}}, {255, 0, 7, 128}},
  };
  for (const auto& c : cases) {
    auto decoded = decode_color(c.value);
    ASSERT_TRUE(decoded.has_value()) << c.value << ": " << decoded.error();
    EXPECT_EQ(*decoded, c.color) << c.value;
  }
}

// The length is checked before the digits. Only one # is removed, so ##fff leaves four characters
// and fails on length. +f+f+f has six characters and passes that check, then fails because a plus
// sign is not a hex digit.
TEST(ColorDecode, RejectedForms) {
  struct Case {
    json value;
    const char* error;
  };
  // Array components must be whole numbers from 0 to 255. An object needs all four fields,
  // although an array may leave alpha out.
  const Case cases[] = {
      {"#ffff", kHexLength},
      {"", kHexLength},
      {"#", kHexLength},
      {"##fff", kHexLength},
      {"#fffffffff", kHexLength},
      {"#ggg", "invalid digit found in string"},
      {"#12345z", "invalid digit found in string"},
      {"+f+f+f", "invalid digit found in string"},
      {json::array({1, 2}), kNoShape},
      {json::array({1, 2, 3, 4, 5}), kNoShape},
      {json::array({256, 0, 0}), kNoShape},
      {json::array({-1, 0, 0}), kNoShape},
      {json::array({1.5, 0, 0}), kNoShape},
      {json{{"red", 1}, {"green", 2}, {"blue", 3}}, kNoShape},
      {json(7), kNoShape},
      {json(nullptr), kNoShape},
  };
  for (const auto& c : cases) {
    auto decoded = decode_color(c.value);
    ASSERT_FALSE(decoded.has_value()) << c.value;
    EXPECT_EQ(decoded.error(), c.error) << c.value;
  }
}

// The array always has four elements, so alpha is explicit, and the decoder accepts this form.
TEST(ColorEncode, IsTheFourComponentArray) {
  EXPECT_EQ(encode(Color{1, 2, 3, 4}), json::array({1, 2, 3, 4}));
  EXPECT_EQ(decode_color(encode(Color{9, 8, 7, 6})).value(), (Color{9, 8, 7, 6}));
}

// The single key picks the unit, and its value may be an object with named fields or an array in
// field order. Physical positions may be negative. A pixel unit has a bare number as its value.
TEST(GeometryDecode, TaggedSizesAndPositions) {
  EXPECT_EQ(decode_size(json{{"Logical", {{"width", 10.5}, {"height", 20}}}}).value(), Size(LogicalSize{10.5, 20}));
  EXPECT_EQ(decode_size(json{{"Physical", {640, 480}}}).value(), Size(PhysicalSize{640, 480}));
  EXPECT_EQ(decode_position(json{{"Physical", {{"x", -3}, {"y", 4}}}}).value(), Position(PhysicalPosition{-3, 4}));
  EXPECT_EQ(decode_position(json{{"Logical", {1.5, 2.5}}}).value(), Position(LogicalPosition{1.5, 2.5}));
  EXPECT_EQ(decode_pixel_unit(json{{"Physical", -7}}).value(), PixelUnit(PhysicalUnit{-7}));
  EXPECT_EQ(decode_pixel_unit(json{{"Logical", 2.5}}).value(), PixelUnit(LogicalUnit{2.5}));
}

// Physical sizes need unsigned whole numbers, so -1 and 1.5 are refused instead of being clamped
// or rounded. Arrays that are too short and too long give different messages.
TEST(GeometryDecode, Errors) {
  struct Case {
    json value;
    const char* error;
  };
  // In these initializers a list made up of pairs that start with a string becomes a JSON object,
  // and other lists become arrays. The first case is therefore an object with the key Scaled and
  // an array as its value.
  const Case cases[] = {
      {json{{"Scaled", {1, 2}}}, "unknown variant `Scaled`, expected `Physical` or `Logical`"},
      {json{{"Logical", {1, 2}}, {"Physical", {1, 2}}}, "invalid value: map, expected map with a single key"},
      {json(3), "invalid type: integer `3`, expected string or map"},
      {"Logical", "invalid type: unit variant, expected newtype variant"},
      {json{{"Physical", {-1, 2}}}, "invalid value: integer `-1`, expected u32"},
      {json{{"Physical", {1.5, 2}}}, "invalid type: floating point `1.5`, expected u32"},
      {json{{"Physical", {1}}}, "invalid length 1, expected struct PhysicalSize with 2 elements"},
      {json{{"Logical", {1, 2, 3}}}, "invalid length 3, expected fewer elements in array"},
      {json{{"Logical", {{"width", 1}}}}, "missing field `height`"},
      {json{{"Logical", "big"}}, "invalid type: string \"big\", expected struct LogicalSize"},
  };
  for (const auto& c : cases) {
    auto decoded = decode_size(c.value);
    ASSERT_FALSE(decoded.has_value()) << c.value;
    EXPECT_EQ(decoded.error(), c.error) << c.value;
  }
  // Positions are signed: 3000000000 would fit into 32 unsigned bits but exceeds the signed
  // maximum of 2147483647.
  EXPECT_EQ(decode_position(json{{"Physical", {3000000000u, 0}}}).error(),
            "invalid value: integer `3000000000`, expected i32");
}

// Encoding writes named fields even though the decoder also takes arrays. Both units are tried, so
// a lost or swapped tag would show up.
TEST(GeometryEncode, RoundTrips) {
  for (const Size& size : {Size(LogicalSize{1.25, 2}), Size(PhysicalSize{3, 4})}) {
    EXPECT_EQ(decode_size(encode(size)).value(), size);
  }
  for (const Position& position : {Position(LogicalPosition{-1.5, 2}), Position(PhysicalPosition{-3, 4})}) {
    EXPECT_EQ(decode_position(encode(position)).value(), position);
  }
  EXPECT_EQ(encode(Size(PhysicalSize{3, 4})), (json{{"Physical", {{"width", 3}, {"height", 4}}}}));
}

// Unknown words are not errors: blue and the empty text give Light, and hidden gives Visible.
TEST(WindowValues, ThemeAndTitleBarStyleFoldLetterCase) {
  const std::pair<const char*, Theme> themes[] = {
      {"dark", Theme::Dark}, {"Dark", Theme::Dark}, {"DARK", Theme::Dark}, {"light", Theme::Light},
      {"blue", Theme::Light}, {"", Theme::Light}};
  for (const auto& [text, theme] : themes) EXPECT_EQ(decode_theme(json(text)).value(), theme) << text;
  const std::pair<const char*, TitleBarStyle> styles[] = {{"Transparent", TitleBarStyle::Transparent},
                                                          {"overlay", TitleBarStyle::Overlay},
                                                          {"OVERLAY", TitleBarStyle::Overlay},
                                                          {"visible", TitleBarStyle::Visible},
                                                          {"hidden", TitleBarStyle::Visible}};
  for (const auto& [text, style] : styles) EXPECT_EQ(decode_title_bar_style(json(text)).value(), style) << text;
  // The two bytes are the letter Ä in UTF-8, which must not be folded to a plain A.
  EXPECT_EQ(decode_theme(json("D\xc3\x84RK")).value(), Theme::Light);
  // A byte that is not valid UTF-8 leads to the default as well, without an error.
  EXPECT_EQ(decode_theme(json("DARK\xff")).value(), Theme::Light);
  EXPECT_EQ(encode(Theme::Dark), "dark");
  EXPECT_EQ(decode_title_bar_style(encode(TitleBarStyle::Overlay)).value(), TitleBarStyle::Overlay);
}

// Either a flag or a margin is accepted. A margin needs both fields, so a width without a height
// fails.
TEST(WindowValues, PreventOverflowIsFlagOrMargin) {
  EXPECT_EQ(decode_prevent_overflow(json(true)).value(), PreventOverflow(true));
  EXPECT_EQ(decode_prevent_overflow(json{{"width", 10}, {"height", 20}}).value(),
            PreventOverflow(PreventOverflowMargin{10, 20}));
  EXPECT_FALSE(decode_prevent_overflow(json{{"width", 10}}).has_value());
  EXPECT_EQ(encode(PreventOverflow(false)), json(false));
}

// Fields that are left out, such as color here, stay empty, and the whole number 3 is read as a
// floating-point radius. The result also has to survive encoding and decoding.
TEST(WindowValues, WindowEffects) {
  auto effects = decode_window_effects(
      json{{"effects", {"fullScreenUI", "acrylic"}}, {"state", "followsWindowActiveState"}, {"radius", 3}});
  ASSERT_TRUE(effects.has_value()) << effects.error();
  EXPECT_EQ(effects->effects, (std::vector{WindowEffect::FullScreenUi, WindowEffect::Acrylic}));
  EXPECT_EQ(effects->state, WindowEffectState::FollowsWindowActiveState);
  EXPECT_EQ(effects->radius, 3.0);
  EXPECT_FALSE(effects->color.has_value());
  EXPECT_EQ(decode_window_effects(encode(*effects)).value(), *effects);
  EXPECT_EQ(decode_window_effects(json{{"effects", "blur"}}).error(),
            "invalid type: string \"blur\", expected a sequence");
  // Unlike a theme, an unknown state is an error that lists the accepted words. The message is
  // about the state, so an empty effects list is not what fails.
  EXPECT_EQ(decode_window_effects(json{{"effects", json::array()}, {"state", "on"}}).error(),
            "unknown variant `on`, expected one of `followsWindowActiveState`, `active`, `inactive`");
}

}  // namespace
}  // namespace kestu
