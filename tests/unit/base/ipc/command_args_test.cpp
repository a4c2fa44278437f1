/*
 * Checks how a command's arguments are taken out of an invoke payload and turned into C++ values.
 * CommandItem finds the JSON value for a key, decode converts it to the wanted type, and
 * CommandArgs joins the two, wrapping a failure's reason in an InvalidArgs error that names
 * command and key. On top of get, get_all collects several arguments and apply passes them to a
 * callable. Many expectations compare whole messages, so a change of wording in the decoder shows
 * up here.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "kestu/ipc/command_args.hpp"

namespace demo {

// A caller's own argument type, decoded through the lookup hook.
struct Point {
  int x = 0;
  int y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

// The decoder finds this overload by argument-dependent lookup through DecodeTag<Point>, so it has
// to stay in Point's namespace. The object check must come first, because value() throws on other
// JSON types. An absent coordinate becomes null, which the int decoder refuses, so both
// coordinates are required. x is decoded before y, so its error wins when both are bad.
std::expected<Point, std::string> decode_json(const nlohmann::json& value, kestu::ipc::DecodeTag<Point>) {
  if (!value.is_object()) return std::unexpected(kestu::ipc::invalid_type(value, "a point"));
  auto x = kestu::ipc::decode<int>(value.value("x", nlohmann::json()));
  if (!x) return std::unexpected(x.error());
  auto y = kestu::ipc::decode<int>(value.value("y", nlohmann::json()));
  if (!y) return std::unexpected(y.error());
  return Point{*x, *y};
}

}  // namespace demo

namespace kestu::ipc {
namespace {

using Json = nlohmann::json;

// Takes the key before the command, while Error::invalid_args takes the command first. Both are
// plain strings, so a swapped call would compile and merely produce the wrong message.
std::string invalid_args(const char* key, const char* command, const std::string& reason) {
  return Error::invalid_args(command, key, reason).message();
}

TEST(DeserializeJson, TheThreeTexts) {
  // The two keys differ only in case. Looking up NAME below must still fail, which shows that keys
  // are matched exactly.
  const InvokeBody object(Json{{"name", "Ada"}, {"Name", 1}});
  const InvokeBody bytes(Bytes{1, 2});
  const InvokeBody array(Json::array({"Ada"}));

  // A hit is dereferenced twice: once for the expected, once for what it holds, which refers to
  // the JSON value.
  auto found = CommandItem{std::nullopt, "greet", "name", object}.deserialize_json();
  ASSERT_TRUE(found);
  EXPECT_EQ(**found, "Ada");

  // The payload member is a reference, so the bodies above must outlive the table. An array
  // payload is reported as a missing key, like an object without that key, while a bytes payload
  // has a text of its own.
  const struct {
    std::string_view key;
    const InvokeBody& payload;
    const char* error;
  } cases[] = {
      {"", object, "command greet has an argument with no name with a non-optional value"},
      {"name", bytes, "command greet expected a value for key name but the IPC call used a bytes payload"},
      {"NAME", object, "command greet missing required key NAME"},
      {"name", array, "command greet missing required key name"},
  };
  for (const auto& c : cases) {
    auto got = CommandItem{std::nullopt, "greet", c.key, c.payload}.deserialize_json();
    ASSERT_FALSE(got) << c.key;
    EXPECT_EQ(got.error(), c.error);
  }
}

TEST(CommandArgs, GreetCasesWrapTheReasonInInvalidArgs) {
  const InvokeBody empty(Json::object());
  // Double braces matter here: a list whose elements are all pairs starting with a string becomes
  // a JSON object, so this is an object with the member name set to 5.
  const InvokeBody number(Json{{"name", 5}});
  const InvokeBody bytes(Bytes{0});
  const InvokeBody ada(Json{{"name", "Ada"}});
  EXPECT_EQ(*CommandArgs("greet", ada).get<std::string>("name"), "Ada");
  EXPECT_EQ(CommandArgs("greet", empty).get<std::string>("name").error().message(),
            invalid_args("name", "greet", "command greet missing required key name"));
  EXPECT_EQ(CommandArgs("greet", number).get<std::string>("name").error().message(),
            invalid_args("name", "greet", "invalid type: integer `5`, expected a string"));
  EXPECT_EQ(CommandArgs("greet", bytes).get<std::string>("name").error().message(),
            invalid_args("name", "greet", "command greet expected a value for key name but the IPC call used a bytes payload"));
  EXPECT_EQ(CommandArgs("greet", number).get<std::string>("name").error().kind(), ErrorKind::InvalidArgs);
}

TEST(CommandArgs, OptionalArguments) {
  // Covers the ways an optional can turn out: 3 is decoded, null and an absent key both give an
  // empty optional, and a value of the wrong type is still an error instead of being treated as
  // absent.
  const InvokeBody payload(Json{{"x", 3}, {"n", nullptr}, {"s", "t"}});
  const CommandArgs args("move", payload);
  EXPECT_EQ(*args.get<std::optional<int>>("x"), 3);
  EXPECT_EQ(*args.get<std::optional<int>>("n"), std::nullopt);
  EXPECT_EQ(*args.get<std::optional<int>>("absent"), std::nullopt);
  EXPECT_EQ(args.get<std::optional<int>>("s").error().message(),
            invalid_args("s", "move", "invalid type: string \"t\", expected an integer"));
  // A payload that is not an object has no members, so optionals are empty...
  const InvokeBody number(Json(1));
  EXPECT_EQ(*CommandArgs("move", number).get<std::optional<int>>("x"), std::nullopt);
  // ...but a bytes payload is refused even for them.
  const InvokeBody bytes(Bytes{});
  EXPECT_EQ(CommandArgs("move", bytes).get<std::optional<int>>("x").error().message(),
            invalid_args("x", "move", "command move expected a value for key x but the IPC call used a bytes payload"));
  // Null is not a value for a required argument.
  EXPECT_EQ(args.get<int>("n").error().message(), invalid_args("n", "move", "invalid type: null, expected an integer"));
}

TEST(JsonDecode, BuiltInConversions) {
  // Conversions are strict about the JSON type: 1 is not a boolean and the string "1" is not a
  // number. The one widening allowed here is from an integer to floating point, so 2 decodes to
  // 2.0.
  EXPECT_EQ(*decode<bool>(Json(true)), true);
  EXPECT_EQ(decode<bool>(Json(1)).error(), "invalid type: integer `1`, expected a boolean");
  EXPECT_EQ(*decode<double>(Json(2)), 2.0);
  EXPECT_EQ(*decode<double>(Json(-2.5)), -2.5);
  EXPECT_EQ(*decode<float>(Json(0.5)), 0.5f);
  // 1e300 is fine as a double but far above the largest float, about 3.4e38, so it is refused
  // instead of becoming infinity.
  EXPECT_EQ(decode<float>(Json(1e300)).error(), "invalid value: floating point `1e+300`, expected a 32-bit float");
  EXPECT_EQ(decode<double>(Json("1")).error(), "invalid type: string \"1\", expected a number");
  EXPECT_EQ(*decode<std::vector<std::string>>(Json{"a", "b"}), (std::vector<std::string>{"a", "b"}));
  // A bad element fails the whole vector, and its own reason is passed up without the element's
  // index.
  EXPECT_EQ(decode<std::vector<int>>(Json{1, "b"}).error(), "invalid type: string \"b\", expected an integer");
  EXPECT_EQ(decode<std::vector<int>>(Json::object()).error(), "invalid type: map, expected a sequence");
  EXPECT_EQ((*decode<std::map<std::string, int>>(Json{{"a", 1}})), (std::map<std::string, int>{{"a", 1}}));
  EXPECT_EQ(*decode<std::vector<std::optional<int>>>(Json{1, nullptr}), (std::vector<std::optional<int>>{1, std::nullopt}));
  EXPECT_EQ(*decode<Json>(Json{{"any", {1, 2}}}), (Json{{"any", {1, 2}}}));
}

// Text of `depth` nested arrays around `inner`, with `wide` siblings at the outer level.
std::string nested(std::size_t depth, const char* open = "[", const char* close = "]", const char* inner = "1") {
  // With the default arguments, a depth of 2 gives [[1]]. The inner text adds levels of its own if
  // it is an array or object, which the cases below make use of.
  std::string text;
  for (std::size_t i = 0; i < depth; ++i) text += open;
  text += inner;
  for (std::size_t i = 0; i < depth; ++i) text += close;
  return text;
}

TEST(JsonDecode, ValuesTakenAsTheyAreHaveADepthLimit) {
  const std::string too_deep = fmt::format("invalid value: arrays and objects nested deeper than {} levels", kMaxJsonDepth);
  struct Case {
    std::string text;
    bool accepted;
  };
  // Each array or object on the path to the deepest value counts as one level, and scalars count
  // as none. In the mixed rows the outer array and the object holding x use two levels, so
  // kMaxJsonDepth - 2 more reach the limit exactly and kMaxJsonDepth - 1 exceed it by one. The row
  // with 1000 empty siblings puts its deep branch last, so a check that stopped at the early
  // siblings would miss it.
  const Case cases[] = {
      {"1", true},
      {"[]", true},
      {nested(kMaxJsonDepth), true},
      {nested(kMaxJsonDepth + 1), false},
      {nested(kMaxJsonDepth, "{\"a\":", "}"), true},
      {nested(kMaxJsonDepth + 1, "{\"a\":", "}"), false},
      {nested(kMaxJsonDepth - 1, "[", "]", "[]"), true},  // an empty innermost array is a level too
      {nested(kMaxJsonDepth, "[", "]", "{}"), false},
      {"[1,[2],{\"x\":" + nested(kMaxJsonDepth - 2) + "},3]", true},
      {"[1,[2],{\"x\":" + nested(kMaxJsonDepth - 1) + "},3]", false},
      {"[" + [] { std::string wide; for (int i = 0; i < 1000; ++i) wide += "[],"; return wide; }() + nested(kMaxJsonDepth) + "]", false},
      {"{\"a\":" + nested(25000) + "}", false},
  };
  for (const auto& c : cases) {
    const Json value = Json::parse(c.text);
    auto decoded = decode<Json>(value);
    EXPECT_EQ(decoded.has_value(), c.accepted) << c.text.substr(0, 80);
    // Both sides are tested before the result is used, so a wrong verdict is reported once above
    // and never leads to reading the absent half of the expected. Only accepted values are
    // compared in full, which keeps that comparison within the depth limit.
    if (!c.accepted && !decoded) {
      EXPECT_EQ(decoded.error(), too_deep);
    } else if (c.accepted && decoded) {
      EXPECT_EQ(*decoded, value);
    }
    // Inside an optional the same limit holds, and through CommandArgs the reason is an
    // argument error like any other.
    // Parsed, not built around `value`: building would copy it, recursively.
    const InvokeBody payload(Json::parse("{\"payload\":" + c.text + "}"));
    auto arg = CommandArgs("emit", payload, "event").get<std::optional<Json>>("payload");
    EXPECT_EQ(arg.has_value(), c.accepted);
    if (!c.accepted && !arg) {
      EXPECT_EQ(arg.error().message(), invalid_args("payload", "emit", too_deep));
    }
  }
  // The limit is the deepest nesting still allowed. An empty array is one level, so it passes a
  // limit of 1 and exceeds 0, while a bare number has no levels and passes even 0.
  EXPECT_FALSE(nested_deeper_than(Json::array(), 1));
  EXPECT_TRUE(nested_deeper_than(Json::array(), 0));
  EXPECT_FALSE(nested_deeper_than(Json(5), 0));
}

TEST(JsonDecode, IntegersAreRangeChecked) {
  // Rows sit on the edges of the ranges: 255 fits u8 but not i8, -128 is the lowest i8 and -129 is
  // one too low, and 4294967296 is one above the largest u32. A negative value fits no unsigned
  // type. 1.0 is refused everywhere, because a floating point value is not an integer even when it
  // is whole.
  const struct {
    Json value;
    bool fits_u8, fits_i8, fits_u32, fits_i64, fits_u64;
  } cases[] = {
      {Json(0), true, true, true, true, true},
      {Json(255), true, false, true, true, true},
      {Json(-1), false, true, false, true, false},
      {Json(-128), false, true, false, true, false},
      {Json(-129), false, false, false, true, false},
      {Json(4294967295u), false, false, true, true, true},
      {Json(4294967296u), false, false, false, true, true},
      {Json(18446744073709551615u), false, false, false, false, true},
      {Json(1.0), false, false, false, false, false},
      {Json("1"), false, false, false, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decode<std::uint8_t>(c.value).has_value(), c.fits_u8) << c.value;
    EXPECT_EQ(decode<std::int8_t>(c.value).has_value(), c.fits_i8) << c.value;
    EXPECT_EQ(decode<std::uint32_t>(c.value).has_value(), c.fits_u32) << c.value;
    EXPECT_EQ(decode<std::int64_t>(c.value).has_value(), c.fits_i64) << c.value;
    EXPECT_EQ(decode<std::uint64_t>(c.value).has_value(), c.fits_u64) << c.value;
  }
  // A number outside the range is an invalid value and the text gives the bounds, while a fraction
  // is an invalid type and the text gives none.
  EXPECT_EQ(decode<std::uint8_t>(Json(256)).error(), "invalid value: integer `256`, expected an integer from 0 to 255");
  EXPECT_EQ(decode<std::int8_t>(Json(-129)).error(), "invalid value: integer `-129`, expected an integer from -128 to 127");
  EXPECT_EQ(decode<int>(Json(1.5)).error(), "invalid type: floating point `1.5`, expected an integer");
}

TEST(CommandArgs, UserTypesAndAllArgumentsAtOnce) {
  // The value of path is an array holding one point whose y is a string. Its error therefore
  // climbs from the int decoder through the Point decoder and the vector to get, which adds
  // command and key.
  const InvokeBody payload(Json{{"label", "main"}, {"at", {{"x", 1}, {"y", 2}}}, {"path", {{{"x", 0}, {"y", "?"}}}}});
  const CommandArgs args("place", payload, "window");
  EXPECT_EQ(*args.get<demo::Point>("at"), (demo::Point{1, 2}));
  EXPECT_EQ(args.get<std::vector<demo::Point>>("path").error().message(),
            invalid_args("path", "place", "invalid type: string \"?\", expected an integer"));

  // The types and the keys are paired by position. The payload has no member visible, which is no
  // failure because its type is optional.
  auto all = args.get_all<std::string, demo::Point, std::optional<bool>>("label", "at", "visible");
  ASSERT_TRUE(all) << all.error().message();
  EXPECT_EQ(std::get<0>(*all), "main");
  EXPECT_EQ(std::get<1>(*all), (demo::Point{1, 2}));
  EXPECT_EQ(std::get<2>(*all), std::nullopt);

  // The first failing argument in declaration order is the one reported.
  auto failed = args.get_all<std::string, int, int>("label", "missing", "label");
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message(), invalid_args("missing", "place", "command place missing required key missing"));
}

}  // namespace
}  // namespace kestu::ipc

namespace kestu::ipc {
namespace {

TEST(CommandArgs, ApplyCallsTheCommandWithDecodedArguments) {
  const InvokeBody payload(nlohmann::json{{"name", "Ada"}, {"times", 2}});
  const CommandArgs args("greet", payload);

  // The template arguments are the types to decode, and the keys after the callable pair up with
  // them in order. Here name gives Ada and times gives 2, so the result is Ada2; without times,
  // value_or would have made it Ada1.
  Result<std::string> plain = args.apply<std::string, std::optional<int>>(
      [](std::string name, std::optional<int> times) { return name + std::to_string(times.value_or(1)); }, "name",
      "times");
  EXPECT_EQ(*plain, "Ada2");

  // A command that can fail gives its own Result back, not a Result of a Result.
  Result<int> failing = args.apply<std::string>(
      [](const std::string&) -> Result<int> { return fail(ErrorKind::WindowNotFound); }, "name");
  EXPECT_EQ(failing.error().message(), "window not found");

  // The counter proves that the callable is not run when decoding fails. A command returning
  // nothing yields Result<void>, which can still carry the argument error.
  int calls = 0;
  Result<void> missing = args.apply<int>([&](int) { ++calls; }, "absent");
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(missing.error().message(),
            Error::invalid_args("greet", "absent", "command greet missing required key absent").message());

  // The response carries the error as a bare JSON string holding the message, not as an object.
  EXPECT_EQ(InvokeResponse::from_error(missing.error()).error(), nlohmann::json(missing.error().message()));
}

}  // namespace
}  // namespace kestu::ipc
