/*
 * Checks the way a command is called by a posted message: a JSON array goes into
 * handle_post_message, comes out as an invoke request, and the answer returns as a script or
 * through a channel. A fake page supplies the callbacks and records what reaches them. It answers
 * inside the invoke callback, so the tests read the results as soon as post returns. The remaining
 * tests cover the text form of channel ids and the header that carries one.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "kestu/ipc/channel_id.hpp"
#include "kestu/ipc/command_args.hpp"
#include "kestu/ipc/format_callback.hpp"
#include "kestu/ipc/post_message.hpp"

namespace kestu::ipc {
namespace {

using Json = nlohmann::json;

// Meant for one message each: the lists only grow and the answer is moved out when used. The
// callbacks hold a pointer to the page, so it must outlive them and stay where it is.
struct Page {
  std::vector<std::string> scripts;
  std::vector<SendThroughChannel> channel;
  // Filled together with channel, so equal positions belong to the same answer.
  std::vector<std::string> channel_tokens;
  std::optional<InvokeRequest> invoked;
  // Left empty, the responder is let go without an answer.
  std::optional<InvokeResponse> answer;
  bool alive = true;

  // The text becomes the request body, and the address is what the invoke request later reports as
  // its URL.
  void post(const std::string& text, const std::string& address = "kestu://localhost/index.html") {
    HttpRequest request{"POST", address, {}, Bytes(text.begin(), text.end())};
    handle_post_message(request, [this]() -> std::optional<PostMessageWebview> {
      // No value here tells the handler that the web view no longer exists.
      if (!alive) return std::nullopt;
      return PostMessageWebview{
          [this](InvokeRequest r, InvokeResponder responder) {
            invoked = std::move(r);
            if (answer) responder(std::move(*answer));
          },
          [this](std::string s, bool) { scripts.push_back(std::move(s)); },
          [this](SendThroughChannel s, std::string token) {
            channel.push_back(std::move(s));
            channel_tokens.push_back(std::move(token));
          }};
    });
  }
};

// The positions carry the meaning: command, callback id, error id, arguments, options, key. The
// ids 5 and 6 are the ones the tests look for in the answers.
std::string message(const char* cmd, bool blocked = false) {
  return Json::array({cmd, 5, 6, {{"name", "Ada"}}, {{"customProtocolIpcBlocked", blocked}, {"headers", {{"X-K", "v"}}}}, "key"})
      .dump();
}

TEST(PostMessage, MessageBecomesAnInvokeRequest) {
  Page page;
  page.post(message("greet"));
  ASSERT_TRUE(page.invoked);
  EXPECT_EQ(page.invoked->cmd, "greet");
  EXPECT_EQ(page.invoked->callback, CallbackFn{5});
  EXPECT_EQ(page.invoked->error, CallbackFn{6});
  EXPECT_EQ(page.invoked->url.to_string(), "kestu://localhost/index.html");
  EXPECT_EQ(page.invoked->body.json(), Json({{"name", "Ada"}}));
  EXPECT_EQ(page.invoked->headers, (HttpHeaders{{"X-K", "v"}}));
  EXPECT_EQ(page.invoked->invoke_key, "key");
  // The page gave no answer, and a responder let go unanswered must not run a script.
  EXPECT_TRUE(page.scripts.empty());
}

TEST(PostMessage, DroppedReportedOrRefusedWithoutRunning) {
  Page gone;
  gone.alive = false;
  gone.post(message("greet"));
  EXPECT_FALSE(gone.invoked);
  EXPECT_TRUE(gone.scripts.empty());

  Page malformed;
  // The text breaks off before any id can be read, so there is no callback to reject and the error
  // can only go to the console.
  malformed.post("{\"cmd\":");
  EXPECT_FALSE(malformed.invoked);
  ASSERT_EQ(malformed.scripts.size(), 1u);
  EXPECT_TRUE(malformed.scripts[0].starts_with("console.error(\"")) << malformed.scripts[0];

  Page bad_address;
  bad_address.post(message("greet"), "not a url");
  EXPECT_FALSE(bad_address.invoked);
  ASSERT_EQ(bad_address.scripts.size(), 1u);
  // Here the message itself was readable, so the failure reaches the caller through its error id,
  // 6.
  EXPECT_TRUE(bad_address.scripts[0].starts_with("window.__KESTU_INTERNALS__.runCallback(6, \"invalid url: "))
      << bad_address.scripts[0];
}

// An object or raw bytes go through the channel. A number, an error, the answer to the channel
// fetch command, and an object sent while the custom protocol is blocked go by script.
TEST(PostMessage, AnswersGoByScriptOrChannel) {
  const struct {
    const char* name;
    const char* cmd;
    bool blocked;
    InvokeResponse answer;
    bool through_channel;
  } cases[] = {
      {"number", "greet", false, InvokeResponse::ok(InvokeResponseBody::json("42")), false},
      {"object", "greet", false, InvokeResponse::ok(InvokeResponseBody::json("{}")), true},
      {"object, scheme blocked", "greet", true, InvokeResponse::ok(InvokeResponseBody::json("{}")), false},
      {"bytes", "greet", false, InvokeResponse::ok(InvokeResponseBody::raw(Bytes{9})), true},
      {"channel fetch", "plugin:__KESTU_CHANNEL__|fetch", false, InvokeResponse::ok(InvokeResponseBody::json("[1]")), false},
      {"error", "greet", false, InvokeResponse::err(Json("no")), false},
  };
  for (const auto& c : cases) {
    Page page;
    page.answer = c.answer;
    page.post(message(c.cmd, c.blocked));
    // Both counts are checked, so an answer that is lost or sent both ways fails.
    EXPECT_EQ(page.channel.size(), c.through_channel ? 1u : 0u) << c.name;
    EXPECT_EQ(page.scripts.size(), c.through_channel ? 0u : 1u) << c.name;
    if (c.through_channel) {
      EXPECT_EQ(page.channel[0].callback, CallbackFn{5}) << c.name;
    }
  }
  // The table only counts scripts; this looks into one. An error goes to id 6, with its value
  // written as JSON, quotes included.
  Page page;
  page.answer = InvokeResponse::err(Json("no"));
  page.post(message("greet"));
  EXPECT_EQ(page.scripts.at(0), format_raw(CallbackFn{6}, "\"no\""));
}

// A value the answer parks belongs to the posting call's page token, whatever the case of its
// header name; a call that sent none parks for no token.
TEST(PostMessage, ChannelAnswerCarriesThePageToken) {
  const struct {
    Json headers;
    const char* token;
  } cases[] = {
      {{{"Kestu-Page-Token", "0f3a"}}, "0f3a"},
      {{{"kestu-page-token", "0f3a"}, {"X-K", "v"}}, "0f3a"},
      {{{"X-K", "v"}}, ""},
  };
  for (const auto& c : cases) {
    Page page;
    page.answer = InvokeResponse::ok(InvokeResponseBody::json("{}"));
    // The options hold nothing but headers. The blocked flag is left out, and the object still
    // goes through the channel, so a missing flag counts as not blocked.
    page.post(Json::array({"greet", 5, 6, nullptr, {{"headers", c.headers}}, "key"}).dump());
    ASSERT_EQ(page.channel_tokens.size(), 1u) << c.headers.dump();
    EXPECT_EQ(page.channel_tokens[0], c.token) << c.headers.dump();
  }
}

// Each text is read directly and as a command argument, and both must agree. A wrong prefix and a
// bad number have separate parse errors, and the number follows the same rules as a callback id:
// "+12" is 12, while 4294967296 is refused.
TEST(ChannelId, TextFormAndArgument) {
  const struct {
    const char* text;
    std::optional<std::uint32_t> id;
    const char* parse_error;
  } cases[] = {
      {"__CHANNEL__:12", 12u, nullptr},
      {"__CHANNEL__:+12", 12u, nullptr},
      {"__CHANNEL__:4294967295", 4294967295u, nullptr},
      {"__CHANNEL__:", std::nullopt, "invalid channel string"},
      {"CHANNEL__:12", std::nullopt, "invalid channel string"},
      {"", std::nullopt, "invalid channel string"},
      {"__CHANNEL__:-1", std::nullopt, "invalid channel ID"},
      {"__CHANNEL__:4294967296", std::nullopt, "invalid channel ID"},
      {"__CHANNEL__: 1", std::nullopt, "invalid channel ID"},
  };
  for (const auto& c : cases) {
    auto parsed = parse_javascript_channel_id(c.text);
    const InvokeBody payload(Json{{"onEvent", c.text}});
    auto arg = CommandArgs("listen", payload).get<JavaScriptChannelId>("onEvent");
    if (c.id) {
      ASSERT_TRUE(parsed) << c.text;
      EXPECT_EQ(parsed->id, *c.id);
      ASSERT_TRUE(arg) << c.text;
      EXPECT_EQ(arg->id, *c.id);
    } else {
      ASSERT_FALSE(parsed) << c.text;
      EXPECT_EQ(parsed.error(), c.parse_error) << c.text;
      ASSERT_FALSE(arg) << c.text;
      // The argument's error quotes the value and the expected format, and does not say which of
      // the two parse errors occurred.
      EXPECT_EQ(arg.error().message(),
                Error::invalid_args("listen", "onEvent",
                                    std::string("invalid channel value `") + c.text +
                                        "`, expected a string in the `__CHANNEL__:ID` format")
                    .message());
    }
  }
}

// Zero is a valid id, so a missing or unreadable header has to give no value and not 0. "5"
// followed by a control character is refused as a whole, not read up to the digit.
TEST(ChannelId, FetchHeader) {
  EXPECT_EQ(channel_data_id({{"Kestu-Channel-Id", "+5"}}), 5u);
  EXPECT_EQ(channel_data_id({{"kestu-channel-id", "0"}}), 0u);
  EXPECT_EQ(channel_data_id({}), std::nullopt);
  EXPECT_EQ(channel_data_id({{"Kestu-Channel-Id", "x"}}), std::nullopt);
  EXPECT_EQ(channel_data_id({{"Kestu-Channel-Id", "5\x01"}}), std::nullopt);
}

}  // namespace
}  // namespace kestu::ipc
