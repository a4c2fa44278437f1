/*
 * Checks how JSON window configurations are decoded, rejected and encoded back. Two helpers carry
 * the parsing cases: one expects success and hands back the configuration, the other expects
 * failure and hands back the message, so a test is left with a single value to compare. A fully
 * populated configuration feeds the alias and round-trip tests, where a dropped field shows up as
 * a difference from the default. Much of the error text is compared word for word, so rewording a
 * parser message means changing the tables here too.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "kestu/config/window_config.hpp"

namespace kestu {
namespace {

using nlohmann::json;

// Records a failure without stopping the test, because the fatal ASSERT macros need a function
// that returns void. After a failed parse the caller goes on with a default configuration, so
// later comparisons may fail as well; the first message, with the dumped input, is the one to
// read.
WindowConfig parse_ok(const json& value) {
  auto parsed = parse_window_config(value);
  EXPECT_TRUE(parsed.has_value()) << value.dump() << ": " << (parsed ? "" : parsed.error());
  return parsed.value_or(WindowConfig{});
}

// The mirror of parse_ok: an unexpected success is recorded and yields an empty string, which then
// also fails the caller's comparison with the expected text.
std::string parse_error(const json& value) {
  auto parsed = parse_window_config(value);
  EXPECT_FALSE(parsed.has_value()) << value.dump();
  return parsed ? std::string() : parsed.error();
}

// A configuration in which every field differs from its default.
WindowConfig everything_set() {
  // A new field needs a non-default value here too. The alias test reads its inputs from this
  // configuration and requires each one to change the default, and the round trip can only notice
  // a lost field whose value stands out.
  WindowConfig c;
  c.label = "second";
  c.create = false;
  c.url = WebviewUrl::external("https://example.com/chat");
  c.user_agent = "Agent/1";
  c.drag_drop_enabled = false;
  c.center = true;
  c.x = 10.5;
  c.y = -20;
  c.width = 1024;
  // The fraction is exact in binary (768 + 1/4), so it can be compared with == after the trip
  // through text, and a conversion to an integer would show.
  c.height = 768.25;
  c.min_width = 100;
  c.min_height = 200;
  c.max_width = 3000;
  c.max_height = 4000;
  c.prevent_overflow = PreventOverflowMargin{12, 34};
  c.resizable = false;
  c.maximizable = false;
  c.minimizable = false;
  c.closable = false;
  // The embedded quotes must be escaped when the configuration is dumped as text and restored when
  // it is read back.
  c.title = "Other \"quoted\" title";
  c.fullscreen = true;
  c.focus = false;
  c.focusable = false;
  c.transparent = true;
  c.maximized = true;
  c.visible = false;
  c.decorations = false;
  c.always_on_bottom = true;
  c.always_on_top = true;
  c.visible_on_all_workspaces = true;
  c.content_protected = true;
  c.skip_taskbar = true;
  c.window_classname = "tovra-class";
  c.theme = Theme::Dark;
  c.title_bar_style = TitleBarStyle::Overlay;
  c.traffic_light_position = LogicalPosition{5, 6};
  c.hidden_title = true;
  c.accept_first_mouse = true;
  c.tabbing_identifier = "tabs";
  c.additional_browser_args = "--flag";
  c.shadow = false;
  // The four colour channels all differ, so two channels swapped in encoding or decoding would
  // break the comparison.
  c.window_effects = WindowEffectsConfig{{WindowEffect::Mica, WindowEffect::FullScreenUi},
                                         WindowEffectState::Inactive, 4.5, Color{1, 2, 3, 4}};
  c.incognito = true;
  c.parent = "main";
  c.proxy_url = "socks5://127.0.0.1:1080";
  c.zoom_hotkeys_enabled = true;
  c.browser_extensions_enabled = true;
  c.use_https_scheme = true;
  // This field is optional and absent by default, so false is a set value here and not the same as
  // leaving it out.
  c.devtools = false;
  c.background_color = Color{10, 20, 30, 40};
  c.background_throttling = BackgroundThrottlingPolicy::Suspend;
  c.javascript_disabled = true;
  c.allow_link_preview = false;
  c.disable_input_accessory_view = true;
  c.data_directory = "/tmp/data";
  // The last byte is 255, the largest a u8 holds; the wrong-type table checks that 256 is refused.
  c.data_store_identifier = std::array<std::uint8_t, 16>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 255};
  c.scroll_bar_style = ScrollBarStyle::FluentOverlay;
  c.activity_name = "activity";
  c.created_by_activity_name = "creator";
  c.requested_by_scene_identifier = "scene";
  c.general_autofill_enabled = false;
  return c;
}

TEST(WindowConfigParse, EmptyObjectIsTheDefaultWindow) {
  WindowConfig c = parse_ok(json::object());
  EXPECT_EQ(c, WindowConfig{});
  // Comparing with WindowConfig{} only ties the parser to the struct's own defaults. The literals
  // from here on pin the defaults themselves, so changing one in the struct fails this test.
  EXPECT_EQ(c.label, "main");
  EXPECT_EQ(c.title, "Kestu App");
  EXPECT_EQ(c.width, 800);
  EXPECT_EQ(c.height, 600);
  EXPECT_TRUE(c.create && c.resizable && c.visible && c.decorations && c.focus);
  EXPECT_TRUE(c.shadow && c.allow_link_preview && c.general_autofill_enabled && c.drag_drop_enabled);
  // These are optional fields tested for presence, not for value: an x of 0 would count as set and
  // fail here.
  EXPECT_FALSE(c.x || c.y || c.theme || c.background_color || c.devtools);
  EXPECT_EQ(c.url, WebviewUrl::app("index.html"));
  EXPECT_EQ(c.scroll_bar_style, ScrollBarStyle::Default);
  EXPECT_EQ(c.title_bar_style, TitleBarStyle::Visible);
}

TEST(WindowConfigParse, UrlKinds) {
  struct Case {
    const char* url;
    WebviewUrl::Kind kind;
    const char* value;
  };
  const Case cases[] = {
      {"https://chat.example.com/chat.html", WebviewUrl::Kind::External, "https://chat.example.com/chat.html"},
      {"http://localhost:8080", WebviewUrl::Kind::External, "http://localhost:8080/"},
      {"HTTPS://EXAMPLE.COM:443", WebviewUrl::Kind::External, "https://example.com/"},
      {"kestu://localhost/index.html", WebviewUrl::Kind::CustomProtocol, "kestu://localhost/index.html"},
      {"about:blank", WebviewUrl::Kind::CustomProtocol, "about:blank"},
      {"index.html", WebviewUrl::Kind::App, "index.html"},
      {"pages/settings.html", WebviewUrl::Kind::App, "pages/settings.html"},
      {"/absolute/page.html", WebviewUrl::Kind::App, "/absolute/page.html"},
      {"", WebviewUrl::Kind::App, ""},
  };
  for (const auto& c : cases) {
    WindowConfig parsed = parse_ok({{"url", c.url}});
    EXPECT_EQ(parsed.url.kind, c.kind) << c.url;
    EXPECT_EQ(parsed.url.value, c.value) << c.url;
  }
}

TEST(WindowConfigParse, UrlThatIsNotTextIsRejected) {
  // Null is refused along with the other non-text values, since url always has a value, unlike
  // optional fields such as x, where null means absent.
  for (const json& bad : {json(5), json(nullptr), json::array({"index.html"}), json::object()}) {
    EXPECT_EQ(parse_error({{"url", bad}}), "data did not match any variant of untagged enum WebviewUrlDeserializer");
  }
}

TEST(WindowConfigParse, FieldByNameAndAliasIsDuplicate) {
  // The message gives the field's main name whichever spellings collide. A JSON object keeps its
  // keys sorted, so "always-on-top" is met first here, and the next pair uses two aliases without
  // the main name.
  EXPECT_EQ(parse_error({{"alwaysOnTop", true}, {"always-on-top", true}}), "duplicate field `alwaysOnTop`");
  EXPECT_EQ(parse_error({{"disable-input-accessory-view", true}, {"disable_input_accessory_view", false}}),
            "duplicate field `disableInputAccessoryView`");
}

TEST(WindowConfigParse, UnknownFieldNamesItAndListsEveryKey) {
  std::string error = parse_error({{"title", "x"}, {"colour", "red"}});
  std::string expected = "unknown field `colour`, expected one of ";
  bool first = true;
  // Rebuilds the list from window_config_keys(), so the message must offer the same keys in the
  // same order as that function.
  for (auto key : window_config_keys()) {
    expected += (first ? "`" : ", `") + std::string(key) + "`";
    first = false;
  }
  EXPECT_EQ(error, expected);
  // The loop above would follow a reordered key list without complaint; these literal ends fix
  // where the list starts and stops, with aliases placed after their name.
  EXPECT_TRUE(error.starts_with("unknown field `colour`, expected one of `label`, `create`, `url`, `userAgent`, "
                                "`user-agent`, `dragDropEnabled`"));
  EXPECT_TRUE(error.ends_with("`general-autofill-enabled`"));
  // Keys are matched exactly: other spellings are unknown.
  EXPECT_TRUE(parse_error({{"AlwaysOnTop", true}}).starts_with("unknown field `AlwaysOnTop`"));
  EXPECT_TRUE(parse_error({{"", true}}).starts_with("unknown field ``"));
}

TEST(WindowConfigParse, AcceptsExactly97DistinctKeys) {
  auto keys = window_config_keys();
  // 97 is the 61 field names that the encoder writes plus the 36 aliases in the alias test. A new
  // field with one alias moves this to 99, and the other two counts to 62 and 37.
  EXPECT_EQ(keys.size(), 97u);
  // The set drops repeats, so an equal size proves that no key is listed twice.
  EXPECT_EQ(std::set<std::string_view>(keys.begin(), keys.end()).size(), 97u);
}

TEST(WindowConfigParse, WrongTypesNameTheExpectedType) {
  struct Case {
    const char* key;
    json value;
    const char* error;
  };
  // Some keys appear several times because they can fail at different stages. For
  // dataStoreIdentifier, 2 items are too few, 17 are too many, and 16 items of 256 have the right
  // length but do not fit a byte. For proxyUrl, 3 is not text, while "proxy.local" is text without
  // a scheme.
  const Case cases[] = {
      {"resizable", "x", "invalid type: string \"x\", expected a boolean"},
      {"create", nullptr, "invalid type: null, expected a boolean"},
      {"title", 5, "invalid type: integer `5`, expected a string"},
      {"label", true, "invalid type: boolean `true`, expected a string"},
      {"width", "wide", "invalid type: string \"wide\", expected f64"},
      {"height", json::array(), "invalid type: sequence, expected f64"},
      {"x", json::object(), "invalid type: map, expected f64"},
      {"userAgent", 1.5, "invalid type: floating point `1.5`, expected a string"},
      {"devtools", "yes", "invalid type: string \"yes\", expected a boolean"},
      {"theme", 1, "invalid type: integer `1`, expected a string"},
      {"dataDirectory", false, "invalid type: boolean `false`, expected path string"},
      {"proxyUrl", 3, "invalid type: integer `3`, expected a string representing an URL"},
      {"proxyUrl", "proxy.local", "relative URL without a base"},
      {"backgroundThrottling", "sometimes",
       "unknown variant `sometimes`, expected one of `disabled`, `throttle`, `suspend`"},
      {"scrollBarStyle", "fancy", "unknown variant `fancy`, expected `default` or `fluentOverlay`"},
      {"preventOverflow", "yes", "data did not match any variant of untagged enum PreventOverflow"},
      {"preventOverflow", json{{"width", -1}, {"height", 2}},
       "data did not match any variant of untagged enum PreventOverflow"},
      {"windowEffects", json::object(), "missing field `effects`"},
      {"windowEffects", json{{"effects", {"glass"}}}, nullptr},
      {"trafficLightPosition", json{{"Logical", {{"x", 1}}}}, "missing field `y`"},
      {"dataStoreIdentifier", json::array({1, 2}), "invalid length 2, expected an array of length 16"},
      {"dataStoreIdentifier", json(std::vector<int>(16, 256)), "invalid value: integer `256`, expected u8"},
      {"dataStoreIdentifier", json(std::vector<int>(17, 1)), "invalid length 17, expected fewer elements in array"},
      {"backgroundColor", "#12345", "Invalid hex color length, must be either 3, 6 or 8, for example: #fff, "
                                    "#ffffff, or #ffffffff"},
  };
  for (const auto& c : cases) {
    std::string error = parse_error({{c.key, c.value}});
    // A null error marks the unknown window effect, whose message goes on to list the accepted
    // names; only its beginning is checked.
    if (c.error != nullptr) {
      EXPECT_EQ(error, c.error) << c.key;
    } else {
      EXPECT_TRUE(error.starts_with("unknown variant `glass`, expected one of `appearanceBased`")) << error;
    }
  }
  EXPECT_EQ(parse_error("x"), "invalid type: string \"x\", expected struct WindowConfig");
  EXPECT_EQ(parse_error(json::array()), "invalid type: sequence, expected struct WindowConfig");
}

TEST(WindowConfigParse, NullLeavesOptionalFieldsAbsent) {
  // Null equals leaving the key out only for optional fields; the wrong-type table shows that
  // create refuses it.
  WindowConfig c = parse_ok({{"x", nullptr}, {"theme", nullptr}, {"backgroundColor", nullptr},
                             {"windowEffects", nullptr}, {"devtools", nullptr}});
  EXPECT_EQ(c, WindowConfig{});
}

TEST(WindowConfigParse, NumbersOfEveryJsonKind) {
  WindowConfig c = parse_ok({{"width", 1200}, {"height", 820.5}, {"x", -15}, {"minWidth", 0}});
  EXPECT_EQ(c.width, 1200);
  EXPECT_EQ(c.height, 820.5);
  EXPECT_EQ(c.x, -15);
  // Zero is a set value: an absent min_width would not compare equal to 0.
  EXPECT_EQ(c.min_width, 0);
}

// Each alias sets the same field as its name.
TEST(WindowConfigParse, AliasesSetTheirField) {
  // disableInputAccessoryView is listed twice because it has both a hyphenated and an underscored
  // alias, so the 36 rows cover 35 fields.
  const std::pair<const char*, const char*> aliases[] = {
      {"user-agent", "userAgent"},
      {"drag-drop-enabled", "dragDropEnabled"},
      {"min-width", "minWidth"},
      {"min-height", "minHeight"},
      {"max-width", "maxWidth"},
      {"max-height", "maxHeight"},
      {"prevent-overflow", "preventOverflow"},
      {"always-on-bottom", "alwaysOnBottom"},
      {"always-on-top", "alwaysOnTop"},
      {"visible-on-all-workspaces", "visibleOnAllWorkspaces"},
      {"content-protected", "contentProtected"},
      {"skip-taskbar", "skipTaskbar"},
      {"title-bar-style", "titleBarStyle"},
      {"traffic-light-position", "trafficLightPosition"},
      {"hidden-title", "hiddenTitle"},
      {"accept-first-mouse", "acceptFirstMouse"},
      {"tabbing-identifier", "tabbingIdentifier"},
      {"additional-browser-args", "additionalBrowserArgs"},
      {"window-effects", "windowEffects"},
      {"proxy-url", "proxyUrl"},
      {"zoom-hotkeys-enabled", "zoomHotkeysEnabled"},
      {"browser-extensions-enabled", "browserExtensionsEnabled"},
      {"use-https-scheme", "useHttpsScheme"},
      {"background-color", "backgroundColor"},
      {"background-throttling", "backgroundThrottling"},
      {"javascript-disabled", "javascriptDisabled"},
      {"allow-link-preview", "allowLinkPreview"},
      {"disable-input-accessory-view", "disableInputAccessoryView"},
      {"disable_input_accessory_view", "disableInputAccessoryView"},
      {"data-directory", "dataDirectory"},
      {"data-store-identifier", "dataStoreIdentifier"},
      {"scroll-bar-style", "scrollBarStyle"},
      {"activity-name", "activityName"},
      {"created-by-activity-name", "createdByActivityName"},
      {"requested-by-scene-identifier", "requestedBySceneIdentifier"},
      {"general-autofill-enabled", "generalAutofillEnabled"},
  };
  EXPECT_EQ(std::size(aliases), 36u);
  const json values = window_config_to_json(everything_set());
  for (const auto& [alias, name] : aliases) {
    // at() throws if the encoder did not write the name, so a misspelt name in the table cannot
    // pass unnoticed.
    const json& value = values.at(name);
    WindowConfig by_name = parse_ok({{name, value}});
    WindowConfig by_alias = parse_ok({{alias, value}});
    // Without this check, a parser that ignored both spellings would return two equal defaults and
    // pass.
    EXPECT_NE(by_name, WindowConfig{}) << name;
    EXPECT_EQ(by_alias, by_name) << alias;
  }
}

TEST(WindowConfigJson, RoundTripKeepsEveryField) {
  for (const WindowConfig& original : {WindowConfig{}, everything_set()}) {
    json encoded = window_config_to_json(original);
    // The count is the same for the default configuration, so absent optional fields are written
    // out as null rather than omitted, and aliases are not written.
    EXPECT_EQ(encoded.size(), 61u);
    EXPECT_EQ(parse_ok(encoded), original);
    // Goes through text as well, since that entry point has its own handling of repeated keys and
    // syntax errors.
    auto from_text = parse_window_config_text(encoded.dump());
    ASSERT_TRUE(from_text.has_value()) << from_text.error();
    EXPECT_EQ(*from_text, original);
  }
}

TEST(WindowConfigJson, EncodesCamelCaseKeysAndPlainValues) {
  json encoded = window_config_to_json(everything_set());
  EXPECT_EQ(encoded["alwaysOnTop"], true);
  // The URL is written as bare text without its kind, which the parser works out again from the
  // scheme.
  EXPECT_EQ(encoded["url"], "https://example.com/chat");
  EXPECT_EQ(encoded["theme"], "dark");
  EXPECT_EQ(encoded["backgroundColor"], json::array({10, 20, 30, 40}));
  // The extra parentheses keep the macro from splitting its arguments at the commas inside the
  // braces.
  EXPECT_EQ(encoded["preventOverflow"], (json{{"width", 12}, {"height", 34}}));
  EXPECT_EQ(encoded["trafficLightPosition"], (json{{"Logical", {{"x", 5.0}, {"y", 6.0}}}}));
  EXPECT_EQ(encoded["backgroundThrottling"], "suspend");
  EXPECT_EQ(encoded["scrollBarStyle"], "fluentOverlay");
  EXPECT_TRUE(window_config_to_json(WindowConfig{})["userAgent"].is_null());
}

}  // namespace
}  // namespace kestu
