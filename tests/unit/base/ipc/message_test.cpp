/*
 * Checks the path of a posted IPC message from its text to the answer sent back. parse_message
 * turns the text into a Message or an error text, validating callback numbers, options and headers
 * on the way. console_error_script wraps a failure text in a script that logs it. For replies,
 * channel_allowed decides whether a channel may be used at all, and post_message_answer then picks
 * a script to evaluate or a body to send through the channel.
 */
#include <gtest/gtest.h>

#include <string>

#include "kestu/ipc/format_callback.hpp"
#include "kestu/ipc/message.hpp"

namespace kestu::ipc {
namespace {

using Json = nlohmann::json;

TEST(ParseMessage, ObjectForm) {
  // Error holds the largest 32-bit number, extra is an unknown member that must be ignored, and
  // the header stored as X-A is looked up as x-a below, so the lookup has to ignore case.
  auto m = parse_message(R"({"cmd":"greet","callback":1,"error":4294967295,"payload":{"name":"Ada"},
      "options":{"headers":{"X-A":"b"},"customProtocolIpcBlocked":true},"__KESTU_INVOKE_KEY__":"k","extra":0})");
  ASSERT_TRUE(m) << m.error();
  EXPECT_EQ(m->cmd, "greet");
  EXPECT_EQ(m->callback, CallbackFn{1});
  EXPECT_EQ(m->error, CallbackFn{4294967295u});
  EXPECT_EQ(m->payload, Json({{"name", "Ada"}}));
  ASSERT_NE(find_header(m->options.headers, "x-a"), nullptr);
  EXPECT_EQ(*find_header(m->options.headers, "x-a"), "b");
  EXPECT_TRUE(m->options.custom_protocol_ipc_blocked);
  EXPECT_EQ(m->invoke_key, "k");
}

TEST(ParseMessage, ArrayFormAndDefaults) {
  // The array form is positional: cmd, callback, error, payload, options, key. Options given as
  // null, as an empty object or left out altogether must all yield the same defaults.
  for (const char* text : {R"(["greet",1,2,[3],null,"k"])", R"(["greet",1,2,[3],{},"k"])",
                           R"({"cmd":"greet","callback":1,"error":2,"payload":[3],"__KESTU_INVOKE_KEY__":"k"})"}) {
    auto m = parse_message(text);
    ASSERT_TRUE(m) << text << ": " << m.error();
    EXPECT_EQ(m->cmd, "greet");
    EXPECT_EQ(m->error, CallbackFn{2});
    EXPECT_EQ(m->payload, Json::array({3}));
    EXPECT_TRUE(m->options.headers.empty());
    EXPECT_FALSE(m->options.custom_protocol_ipc_blocked);
  }
}

TEST(ParseMessage, MalformedTextsSayWhatIsWrong) {
  // Only a fragment of each message is compared, enough to tell which member or rule was at fault.
  // 4294967296 is one more than a callback number can hold and must be refused, not wrapped round
  // to 0. Options may be null, as shown above, but not an array.
  const struct {
    const char* text;
    const char* error_part;
  } cases[] = {
      {"{not json", "parse error"},
      {"42", "invalid type: integer `42`, expected a message object or array"},
      {R"(["greet",1,2,{},null])", "invalid length 5, expected an array of 6 elements"},
      {R"(["greet",1,2,{},null,"k",7])", "invalid length 7"},
      {R"({"callback":1,"error":2,"payload":{},"__KESTU_INVOKE_KEY__":"k"})", "missing field `cmd`"},
      {R"({"cmd":"c","callback":1,"error":2,"__KESTU_INVOKE_KEY__":"k"})", "missing field `payload`"},
      {R"({"cmd":"c","callback":1,"error":2,"payload":{}})", "missing field `__KESTU_INVOKE_KEY__`"},
      {R"({"cmd":"c","callback":-1,"error":2,"payload":{},"__KESTU_INVOKE_KEY__":"k"})", "for `callback`"},
      {R"({"cmd":"c","callback":1,"error":4294967296,"payload":{},"__KESTU_INVOKE_KEY__":"k"})", "for `error`"},
      {R"({"cmd":"c","callback":1.5,"error":2,"payload":{},"__KESTU_INVOKE_KEY__":"k"})", "floating point"},
      {R"({"cmd":7,"callback":1,"error":2,"payload":{},"__KESTU_INVOKE_KEY__":"k"})", "expected a string for `cmd`"},
      {R"(["c",1,2,{},[],"k"])", "for `options`"},
      {R"(["c",1,2,{},{"headers":{"a":1}},"k"])", "for `headers`"},
      {R"(["c",1,2,{},{"customProtocolIpcBlocked":"yes"},"k"])", "for `customProtocolIpcBlocked`"},
  };
  for (const auto& c : cases) {
    auto m = parse_message(c.text);
    ASSERT_FALSE(m) << c.text;
    EXPECT_NE(m.error().find(c.error_part), std::string::npos) << c.text << " gave " << m.error();
  }
}

TEST(ParseMessage, OptionHeadersMustBeValidHttp) {
  // Names are limited to HTTP token characters, so an empty name, spaces, colons and non-ASCII
  // bytes fail. Values are freer: they may be empty and may hold tabs and non-ASCII bytes, but not
  // line breaks, NUL or DEL.
  const struct {
    std::string name;
    std::string value;
    bool ok;
  } cases[] = {
      {"Kestu-Channel-Id", "12", true},
      {"x!#$%&'*+-.^_`|~09", "any value\twith tab and \xC3\xA9", true},
      {"X", "", true},
      {"", "v", false},
      {"Bad Name", "v", false},
      {"Bad:Name", "v", false},
      {"B\xC3\xA9", "v", false},
      {"X", "line\r\nInjected: 1", false},
      {"X", std::string("nul\0", 4), false},
      {"X", "del\x7f", false},
  };
  for (const auto& c : cases) {
    Json options = {{"headers", {{c.name, c.value}}}};
    // Dumping escapes control characters, so even the rows with a line break or NUL are valid
    // JSON. They reach the header check in decoded form, and it is that check which refuses them.
    Json message = Json::array({"c", 1, 2, Json::object(), options, "k"});
    auto m = parse_message(message.dump());
    if (c.ok) {
      ASSERT_TRUE(m) << c.name << ": " << m.error();
      EXPECT_EQ(*find_header(m->options.headers, c.name), c.value);
    } else {
      ASSERT_FALSE(m) << c.name;
      // The message repeats the name and value exactly as received, control characters included.
      EXPECT_EQ(m.error(), "invalid header `" + c.name + "` `" + c.value + "`");
    }
  }
}

TEST(ConsoleError, FailureTextIsAJsonStringLiteral) {
  // The text is escaped as a JSON string, so quotes and line breaks cannot end the literal early.
  // A byte that is not UTF-8 is replaced by U+FFFD, the bytes EF BF BD, so this script can be
  // built even where strict serialising would fail.
  EXPECT_EQ(console_error_script("missing field `cmd`"), R"(console.error("missing field `cmd`"))");
  EXPECT_EQ(console_error_script("a\"b\n</script>"), R"(console.error("a\"b\n</script>"))");
  EXPECT_EQ(console_error_script("bad\xff"), "console.error(\"bad\xEF\xBF\xBD\")");
}

TEST(PostMessageAnswer, ChannelRuleAndScripts) {
  const CallbackFn ok{10};
  const CallbackFn err{20};
  RequestOptions open;
  RequestOptions blocked;
  blocked.custom_protocol_ipc_blocked = true;
  // Either condition alone rules the channel out: the options reporting the custom protocol as
  // blocked, or the command being the channel's own fetch.
  EXPECT_TRUE(channel_allowed("greet", open));
  EXPECT_FALSE(channel_allowed("greet", blocked));
  EXPECT_FALSE(channel_allowed("plugin:__KESTU_CHANNEL__|fetch", open));

  // Returns an empty string when the answer is not a script, so a wrong choice is reported as a
  // test failure instead of an exception from std::get.
  const auto script = [](const PostMessageAnswer& a) {
    EXPECT_TRUE(std::holds_alternative<EvaluateScript>(a));
    return std::holds_alternative<EvaluateScript>(a) ? std::get<EvaluateScript>(a).script : std::string();
  };
  const auto through_channel = [](const PostMessageAnswer& a) { return std::holds_alternative<SendThroughChannel>(a); };

  const auto json = [](const char* t) { return InvokeResponse::ok(InvokeResponseBody::json(t)); };
  // The second argument says whether the channel may be used. Even then numbers and strings are
  // sent as scripts, and only objects and arrays take the channel; without it, they become scripts
  // too.
  EXPECT_EQ(script(post_message_answer(json("42"), true, ok, err)), format_raw(ok, "42"));
  EXPECT_EQ(script(post_message_answer(json("\"s\""), true, ok, err)), format_raw(ok, "\"s\""));
  EXPECT_TRUE(through_channel(post_message_answer(json("{}"), true, ok, err)));
  EXPECT_TRUE(through_channel(post_message_answer(json("[1]"), true, ok, err)));
  EXPECT_EQ(script(post_message_answer(json("{}"), false, ok, err)), format_raw(ok, "{}"));

  const auto raw = InvokeResponse::ok(InvokeResponseBody::raw(Bytes{1, 2}));
  auto sent = post_message_answer(raw, true, ok, err);
  ASSERT_TRUE(through_channel(sent));
  EXPECT_EQ(std::get<SendThroughChannel>(sent).callback, ok);
  EXPECT_EQ(std::get<SendThroughChannel>(sent).body.bytes(), (Bytes{1, 2}));
  // Without a channel, raw bytes are written as a JSON array of numbers, so the bytes 1 and 2
  // arrive as [1,2].
  EXPECT_EQ(script(post_message_answer(raw, false, ok, err)), format_raw(ok, "[1,2]"));

  // Errors never go through a channel.
  EXPECT_EQ(script(post_message_answer(InvokeResponse::err(Json{{"code", 1}}), true, ok, err)),
            format_raw(err, R"({"code":1})"));
  // An error value that cannot be rendered sends the rendering failure to the error callback.
  const std::string fallback = script(post_message_answer(InvokeResponse::err(Json(std::string("\xff"))), true, ok, err));
  // The 20 is the number of the error callback, so the page still gets an answer to its call.
  EXPECT_TRUE(fallback.starts_with("window.__KESTU_INTERNALS__.runCallback(20, \"JSON error: ")) << fallback;
}

}  // namespace
}  // namespace kestu::ipc
