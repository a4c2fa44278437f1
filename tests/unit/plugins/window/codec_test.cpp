// The value shapes of the window commands, a table per shape: what each form decodes to, and
// the text a page gets back for each form that does not decode.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "kestu/plugins/window/theme_arg.hpp"
#include "kestu/plugins/window/codec.hpp"
#include "kestu/ipc/command_args.hpp"
#include "kestu/ipc/post_message.hpp"
#include "kestu/ipc/request.hpp"

namespace kestu::runtime {
namespace {

using nlohmann::json;

// One row of a table: a JSON value with either its decoded form or the exact error text. `error`
// is read only when `decoded` is absent.
template <class T>
struct Case {
  json value;
  std::optional<T> decoded;  // absent: the value must fail with `error`
  std::string error = {};
};

// Runs a table through `ipc::decode`. The type has to be spelled out at the call, as in
// `check<Size>`, because it cannot be deduced from a braced list.
template <class T>
void check(const std::vector<Case<T>>& cases) {
  for (const auto& c : cases) {
    auto decoded = ipc::decode<T>(c.value);
    if (c.decoded) {
      // Fatal, since the next line dereferences the result. It ends the whole table at the first
      // value that unexpectedly fails; a merely wrong value lets the later rows run.
      ASSERT_TRUE(decoded.has_value()) << c.value << ": " << decoded.error();
      EXPECT_TRUE(*decoded == *c.decoded) << c.value;
    } else {
      ASSERT_FALSE(decoded.has_value()) << c.value << " decoded";
      // The full text is compared, because it is what the page receives.
      EXPECT_EQ(decoded.error(), c.error) << c.value;
    }
  }
}

Size logical(double w, double h) { return Size{LogicalSize{w, h}}; }
Size physical(std::uint32_t w, std::uint32_t h) { return Size{PhysicalSize<std::uint32_t>{w, h}}; }

// The unit is the tag, and the size is a map or an array in the order width, height. Extra keys in
// the map are ignored, extra array elements are not. Logical sizes are floating point and take
// integers; physical ones are u32, so -1 is a bad value and 1.5 a bad type, each with its own
// text.
TEST(WindowValues, Size) {
  check<Size>({
      {json::parse(R"({"Logical": {"width": 300.5, "height": 200}})"), logical(300.5, 200)},
      {json::parse(R"({"Physical": {"width": 300, "height": 200}})"), physical(300, 200)},
      {json::parse(R"({"Logical": [300, 200]})"), logical(300, 200)},
      {json::parse(R"({"Physical": [1, 2]})"), physical(1, 2)},
      {json::parse(R"({"Physical": {"width": 1, "height": 2, "extra": 3}})"), physical(1, 2)},
      {json::parse(R"({"Physical": {"width": -1, "height": 2}})"), std::nullopt,
       "invalid value: integer `-1`, expected u32"},
      {json::parse(R"({"Physical": {"width": 1.5, "height": 2}})"), std::nullopt,
       "invalid type: floating point `1.5`, expected u32"},
      {json::parse(R"({"Logical": {"width": 1}})"), std::nullopt, "missing field `height`"},
      {json::parse(R"({"Logical": [1, 2, 3]})"), std::nullopt,
       "invalid length 3, expected fewer elements in array"},
      {json::parse(R"({"Pixels": [1, 2]})"), std::nullopt,
       "unknown variant `Pixels`, expected `Physical` or `Logical`"},
      {json::parse(R"([1, 2])"), std::nullopt, "invalid type: sequence, expected string or map"},
  });
}

// Physical positions are signed 32-bit: -10 decodes, while 2147483648 is one above the largest i32
// and fails. Numbers written as strings are not converted.
TEST(WindowValues, Position) {
  check<Position>({
      {json::parse(R"({"Logical": {"x": -10.5, "y": 4}})"), Position{LogicalPosition{-10.5, 4}}},
      {json::parse(R"({"Physical": {"x": -10, "y": 4}})"), Position{PhysicalPosition<std::int32_t>{-10, 4}}},
      {json::parse(R"({"Physical": [7, 8]})"), Position{PhysicalPosition<std::int32_t>{7, 8}}},
      {json::parse(R"({"Physical": {"x": 2147483648, "y": 0}})"), std::nullopt,
       "invalid value: integer `2147483648`, expected i32"},
      {json::parse(R"({"Logical": {"x": "1", "y": 0}})"), std::nullopt,
       "invalid type: string \"1\", expected f64"},
  });
}

TEST(WindowValues, PixelUnitAndSizeConstraints) {
  // The second member of PixelUnit is true for physical pixels. A fraction such as 12.5 is
  // accepted for logical units alone, and a bare number without a unit is refused.
  check<PixelUnit>({
      {json::parse(R"({"Physical": 900})"), PixelUnit{900, true}},
      {json::parse(R"({"Logical": 12.5})"), PixelUnit{12.5, false}},
      {json::parse(R"({"Physical": 1.5})"), std::nullopt, "invalid type: floating point `1.5`, expected i32"},
      {json(5), std::nullopt, "invalid type: integer `5`, expected string or map"},
  });
  // Each limit may be absent or null, and both mean no limit. Null in place of the whole object is
  // an error, so the two levels must not be treated alike.
  check<WindowSizeConstraints>({
      {json::object(), WindowSizeConstraints{}},
      {json::parse(R"({"minWidth": null, "minHeight": null, "maxWidth": null, "maxHeight": null})"),
       WindowSizeConstraints{}},
      {json::parse(R"({"minWidth": {"Logical": 100}, "maxHeight": {"Physical": 900}})"),
       WindowSizeConstraints{.min_width = PixelUnit{100, false}, .max_height = PixelUnit{900, true}}},
      {json::parse(R"({"minWidth": 100})"), std::nullopt, "invalid type: integer `100`, expected string or map"},
      {json(nullptr), std::nullopt, "invalid type: null, expected struct WindowSizeConstraints"},
  });
}

// Only a value that is not a string fails. Case is ignored, and a string other than dark, even an
// empty one, gives Light without an error.
TEST(WindowValues, ThemeLowerCasesAndDefaultsToLight) {
  check<Theme>({
      {json("dark"), Theme::Dark},
      {json("Dark"), Theme::Dark},
      {json("DARK"), Theme::Dark},
      {json("light"), Theme::Light},
      {json("blue"), Theme::Light},
      {json(""), Theme::Light},
      {json(1), std::nullopt, "invalid type: integer `1`, expected a string"},
  });
}

// The whole name is compared without regard to case, and nothing is stripped: "nwse-resize" with
// its hyphen is unknown and becomes Default. A typing mistake in a page therefore gives the
// default cursor and no error; a value that is not a string does fail.
TEST(WindowValues, CursorIconAnyCaseAndUnknownIsDefault) {
  check<CursorIcon>({
      {json("nwseresize"), CursorIcon::NwseResize},
      {json("NWSERESIZE"), CursorIcon::NwseResize},
      {json("NwSeReSiZe"), CursorIcon::NwseResize},
      {json("default"), CursorIcon::Default},
      {json("rowResize"), CursorIcon::RowResize},
      {json("crosshair"), CursorIcon::Crosshair},
      {json("Hand"), CursorIcon::Hand},
      {json("notAllowed"), CursorIcon::NotAllowed},
      // Names of other cursor vocabularies are not these names.
      {json("pointer"), CursorIcon::Default},
      {json("nwse-resize"), CursorIcon::Default},
      {json(nullptr), std::nullopt, "invalid type: null, expected a string"},
  });
}

// Same leniency as the theme, with Visible as the fallback: "anything" decodes, and a boolean does
// not.
TEST(WindowValues, TitleBarStyle) {
  check<kestu::TitleBarStyle>({
      {json("transparent"), kestu::TitleBarStyle::Transparent},
      {json("Overlay"), kestu::TitleBarStyle::Overlay},
      {json("visible"), kestu::TitleBarStyle::Visible},
      {json("anything"), kestu::TitleBarStyle::Visible},
      {json(true), std::nullopt, "invalid type: boolean `true`, expected a string"},
  });
}

// The value sits in an object under `type`, and its case matters. The bare string "Critical" is
// refused even though the name is right.
TEST(WindowValues, UserAttentionType) {
  check<UserAttentionType>({
      {json::parse(R"({"type": "Critical"})"), UserAttentionType::Critical},
      {json::parse(R"({"type": "Informational"})"), UserAttentionType::Informational},
      {json::parse(R"({"type": "critical"})"), std::nullopt,
       "unknown variant `critical`, expected `Critical` or `Informational`"},
      {json::object(), std::nullopt, "missing field `type`"},
      {json("Critical"), std::nullopt,
       "invalid type: string \"Critical\", expected internally tagged enum UserAttentionType"},
  });
  // "or null" is the command's optional: null clears the request.
  auto cleared = ipc::decode<std::optional<UserAttentionType>>(json(nullptr));
  // There are two layers: the outer result says that decoding worked, the inner optional that
  // there is no request.
  ASSERT_TRUE(cleared.has_value());
  EXPECT_FALSE(cleared->has_value());
}

// No fallback and no case folding here, unlike the cursor names: "east" is an error that lists the
// accepted names.
TEST(WindowValues, ResizeDirectionIsExact) {
  check<ResizeDirection>({
      {json("East"), ResizeDirection::East},
      {json("NorthWest"), ResizeDirection::NorthWest},
      {json("SouthEast"), ResizeDirection::SouthEast},
      {json("West"), ResizeDirection::West},
      {json("east"), std::nullopt,
       "unknown variant `east`, expected one of `East`, `North`, `NorthEast`, `NorthWest`, `South`, `SouthEast`, "
       "`SouthWest`, `West`"},
  });
}

// Both fields are optional, and null counts as absent. Status names are lower case and exact, so
// "Normal" fails. Progress is an unsigned 64-bit number, hence the upper bound
// 18446744073709551615 (2^64 - 1) in the text for -1.
TEST(WindowValues, ProgressBarState) {
  check<ProgressBarState>({
      {json::object(), ProgressBarState{}},
      {json::parse(R"({"status": "paused", "progress": 40})"), ProgressBarState{ProgressBarStatus::Paused, 40}},
      {json::parse(R"({"status": "none", "progress": null})"), ProgressBarState{ProgressBarStatus::None}},
      {json::parse(R"({"status": "error"})"), ProgressBarState{ProgressBarStatus::Error}},
      {json::parse(R"({"progress": 100})"), ProgressBarState{std::nullopt, 100}},
      {json::parse(R"({"status": "Normal"})"), std::nullopt,
       "unknown variant `Normal`, expected one of `none`, `normal`, `indeterminate`, `paused`, `error`"},
      {json::parse(R"({"progress": -1})"), std::nullopt, "invalid value: integer `-1`, expected an integer from 0 to 18446744073709551615"},
      {json(3), std::nullopt, "invalid type: integer `3`, expected struct ProgressBarState"},
  });
}

// The leading # may be left out. In the three-digit form each digit is doubled, so f becomes ff =
// 255, and without alpha digits the colour is opaque. Four digits fit none of the lengths 3, 6 and
// 8 and get the length text, while a value that is neither string, array nor map gets the general
// one.
TEST(WindowValues, ColorWithItsHexLengthText) {
  check<Color>({
      {json("#fff"), Color{255, 255, 255, 255}},
      {json("102030"), Color{0x10, 0x20, 0x30, 255}},
      {json("#10203040"), Color{0x10, 0x20, 0x30, 0x40}},
      {json::array({1, 2, 3}), Color{1, 2, 3, 255}},
      {json::parse(R"({"red": 1, "green": 2, "blue": 3, "alpha": 4})"), Color{1, 2, 3, 4}},
      {json("#ffff"), std::nullopt,
       "Invalid hex color length, must be either 3, 6 or 8, for example: #fff, #ffffff, or #ffffffff"},
      {json(7), std::nullopt, "data did not match any variant of untagged enum Color"},
  });
}

TEST(WindowValues, WindowEffects) {
  auto effects = ipc::decode<kestu::WindowEffectsConfig>(
      json::parse(R"({"effects": ["blur", "micaDark"], "state": "active", "radius": 4, "color": "#000"})"));
  ASSERT_TRUE(effects.has_value()) << effects.error();
  // The effects keep the order in which the page listed them.
  EXPECT_EQ(effects->effects, (std::vector{kestu::WindowEffect::Blur, kestu::WindowEffect::MicaDark}));
  EXPECT_EQ(effects->state, kestu::WindowEffectState::Active);
  // The page wrote the integer 4, and the field is floating point.
  EXPECT_EQ(effects->radius, 4.0);
  auto unknown = ipc::decode<kestu::WindowEffectsConfig>(json::parse(R"({"effects": ["glass"]})"));
  ASSERT_FALSE(unknown.has_value());
  // One unknown effect fails the whole configuration instead of being skipped. Only the start of
  // the text is compared.
  EXPECT_TRUE(unknown.error().starts_with("unknown variant `glass`")) << unknown.error();
}

TEST(WindowValues, MonitorKeepsItsKeyOrder) {
  Monitor monitor;
  monitor.name = "Xvfb";
  monitor.size = {1920, 1080};
  monitor.position = {0, 0};
  monitor.scale_factor = 1;
  // A strip of 27 pixels at the top is left out of the work area: 1080 - 27 = 1053.
  monitor.work_area = {{0, 27}, {1920, 1053}};
  // Compared as text to pin the key order; sorted keys would put `height` before `width` and
  // `name` near the end. The scale factor is floating point, so 1 is written as 1.0.
  EXPECT_EQ(encode(monitor).dump(),
            R"({"name":"Xvfb","size":{"width":1920,"height":1080},"position":{"x":0,"y":0},)"
            R"("workArea":{"position":{"x":0,"y":27},"size":{"width":1920,"height":1053}},"scaleFactor":1.0})");
  monitor.name.reset();
  // A monitor without a name keeps the key with the value null, so a page can rely on the key
  // being there.
  EXPECT_TRUE(encode(monitor).dump().starts_with(R"({"name":null,"size")"));
  // No monitor at all is null, not an empty object.
  EXPECT_EQ(encode(std::optional<Monitor>{}).dump(), "null");
  EXPECT_EQ(encode(PhysicalPosition<double>{1.5, -2}).dump(), R"({"x":1.5,"y":-2.0})");
}

}  // namespace
}  // namespace kestu::runtime

// `create` judges its `options` as the page wrote them, on both transports: the parsed
// arguments keep one of two equal keys and sort the rest, which would hide a repeated key and
// report the alphabetically first fault instead of the first one in the document.
namespace kestu {
namespace {

using nlohmann::json;

// The ways a call reaches the parser: as an HTTP request whose body is the arguments, or as a
// posted text that wraps them in an object or in an array.
enum class Transport { Scheme, MessageObject, MessageArray };

// Builds the same `create` call for the chosen transport and returns it as parsed, or nothing when
// parsing failed. The arguments go in as text and are never turned into JSON here, because that
// would lose the repeated keys and the order being tested.
std::optional<ipc::InvokeRequest> create_request(Transport transport, const std::string& args) {
  if (transport == Transport::Scheme) {
    // The percent-encoded path is `plugin:window|create`: %3A is the colon and %7C the bar. The
    // arguments are the body, byte for byte.
    HttpRequest r{"POST", "ipc://localhost/plugin%3Awindow%7Ccreate", {}, ipc::Bytes(args.begin(), args.end())};
    // The key and the callback ids 1 and 2 travel in headers here; the posted forms below carry
    // the same values inside the text.
    r.headers = {{"Content-Type", "application/json"}, {"Kestu-Invoke-Key", "k"}, {"Origin", "kestu://localhost"},
                 {"Kestu-Callback", "1"},          {"Kestu-Error", "2"}};
    auto parsed = ipc::parse_invoke_request(std::move(r));
    if (!parsed) ADD_FAILURE() << parsed.error();
    return parsed ? std::optional(std::move(*parsed)) : std::nullopt;
  }
  // Plain concatenation, so `args` must be valid JSON on its own. In the array form the position
  // gives the meaning, with the arguments in fourth place.
  const std::string text =
      transport == Transport::MessageObject
          ? R"({"cmd": "plugin:window|create", "callback": 1, "error": 2, "payload": )" + args +
                R"(, "__KESTU_INVOKE_KEY__": "k"})"
          : R"([ "plugin:window|create", 1, 2, )" + args + R"(, null, "k" ])";
  // Filled from the callback below and read as soon as `handle_post_message` returns, so the
  // request has to be delivered within that call.
  std::optional<ipc::InvokeRequest> invoked;
  ipc::handle_post_message({"POST", "kestu://localhost/index.html", {}, ipc::Bytes(text.begin(), text.end())},
                           [&]() -> std::optional<ipc::PostMessageWebview> {
                             // The first callback keeps the request and drops the responder, as no
                             // answer is needed. The second would run a script in the page; no
                             // case here should lead to one, so a script counts as a failure and
                             // its text is shown.
                             return ipc::PostMessageWebview{
                                 [&](ipc::InvokeRequest r, ipc::InvokeResponder) { invoked = std::move(r); },
                                 [](std::string script, bool) { ADD_FAILURE() << script; }, {}};
                           });
  // Still empty if the callback was never called; the caller's ASSERT_TRUE turns that into a
  // failure.
  return invoked;
}

struct CreateCase {
  std::string args;  // the call's arguments as JSON text
  std::string error;  // after "invalid args `options` for command `create`: "; empty: decodes
  // Compared only when `error` is empty. It shows which of several `options` objects was used.
  std::string label = {};
};

TEST(WindowValues, CreateOptionsAreJudgedAsWritten) {
  const std::vector<CreateCase> cases = {
      {R"({"options": {"title": "a", "title": "b"}})", "duplicate field `title`"},
      {R"({"options": {"alwaysOnTop": true, "always-on-top": false}})", "duplicate field `alwaysOnTop`"},
      {R"({"options": {"windowEffects": {"effects": [], "effects": []}}})", "duplicate field `effects`"},
      // The first fault in the document, not in key order.
      {R"({"options": {"title": 5, "center": "x"}})", "invalid type: integer `5`, expected a string"},
      {R"({"options": {"center": "x", "title": 5}})", "invalid type: string \"x\", expected a boolean"},
      {R"({"options": {"width": 1, "zzz": 1, "title": 5}})", "unknown field `zzz`"},
      // Found whatever surrounds it: escapes in keys, brackets and quotes inside strings.
      {R"({"opt\u0069ons": {"title": "a", "title": "b"}})", "duplicate field `title`"},
      {R"( { "label" : "}\"{[" ,"options":{"title":"x}","title":"]"} } )", "duplicate field `title`"},
      {R"({"options": 5})", "invalid type: integer `5`, expected struct WindowConfig"},
      // Two `options`: the last, as the parsed arguments keep it.
      {R"({"options": {"title": 5}, "options": {"label": "last"}})", "", "last"},
      {R"({"options": {"label": "second", "width": 640}})", "", "second"},
  };
  // Every row has to give the same result on all three transports.
  for (Transport transport : {Transport::Scheme, Transport::MessageObject, Transport::MessageArray}) {
    for (const auto& c : cases) {
      auto request = create_request(transport, c.args);
      ASSERT_TRUE(request) << c.args;
      // The request body goes in as it came from the parser. This is the step under test, where
      // `options` is read in document order and not from the sorted arguments.
      auto config = ipc::CommandArgs("create", request->body, "window").get<WindowConfig>("options");
      // The number is the position in Transport: 0 for the scheme, 1 for the object, 2 for the
      // array.
      const auto where = ::testing::Message() << "transport " << static_cast<int>(transport) << ": " << c.args;
      if (c.error.empty()) {
        if (!config) {
          // Recorded as a failure and then skipped, where a fatal check would end the test and
          // hide the result of the remaining rows and transports. The skip also keeps the code
          // below from reading a value that is not there.
          ADD_FAILURE() << where << ": " << config.error().message();
          continue;
        }
        EXPECT_EQ(config->label, c.label) << where;
      } else {
        if (config) {
          // The opposite mistake: faulty options were accepted, so there is no error text to
          // compare.
          ADD_FAILURE() << where << ": decoded";
          continue;
        }
        // An unknown field's error goes on to list every accepted key.
        EXPECT_TRUE(config.error().message().starts_with("invalid args `options` for command `create`: " + c.error))
            << where << ": " << config.error().message();
      }
    }
  }
}

TEST(WindowValues, CreateOptionsOfANativeCallerAreItsValue) {
  // No text to read again: the value is decoded as it is, and a missing key stays missing.
  const ipc::InvokeBody body(json{{"options", {{"label", "native"}, {"width", 640}}}});
  auto config = ipc::CommandArgs("create", body, "window").get<WindowConfig>("options");
  ASSERT_TRUE(config.has_value()) << config.error().message();
  EXPECT_EQ(config->label, "native");
  EXPECT_EQ(config->width, 640);
  // An object without `options`. The error must say that the key is missing, and not that null is
  // the wrong type for a window configuration.
  const ipc::InvokeBody empty(json::object());
  auto missing = ipc::CommandArgs("create", empty, "window").get<WindowConfig>("options");
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().message(), "invalid args `options` for command `create`: command create missing required key options");
}

}  // namespace
}  // namespace kestu
