/*
 * Tests how channels carry messages from native code to a page. A small message is written
 * straight into the script that the channel evaluates; a large one is parked in a
 * ChannelDataIpcQueue, and the script only tells the page to fetch it by id. The tests cover the
 * size limits, the exact scripts, and message indexes with the end marker of page channels. The
 * queue tests then settle who may take a parked value: it must be the page it was parked for, with
 * the same token if it had one, and only once. The last test reads a channel from a command
 * argument.
 */
#include "kestu/channel/channel.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "support/dispatch_app.hpp"
#include "kestu/plugins/channel/fetch.hpp"

namespace {

using kestu::Channel;
using kestu::ChannelDataIpcQueue;
using kestu::ipc::InvokeResponseBody;

// Stands in for the web view and keeps each script in order of evaluation. The function from fn()
// points back at this object, so a Sink must outlive the channels made with it; page channels
// evaluate one more script when they end.
struct Sink {
  std::vector<std::string> scripts;
  std::vector<bool> joinable;
  kestu::EvaluateScriptFn fn() {
    return [this](std::string s, bool j) -> kestu::Result<> {
      scripts.push_back(std::move(s));
      joinable.push_back(j);
      return {};
    };
  }
};

// Web view 3, first document. Other pages in the tests are variations of this pair.
constexpr kestu::runtime::PageId kOwner{3, 0};

// A JSON string literal whose serialised text is exactly `size` bytes.
InvokeResponseBody json_of_size(std::size_t size) { return InvokeResponseBody::json('"' + std::string(size - 2, 'a') + '"'); }
InvokeResponseBody bytes_of_size(std::size_t size) { return InvokeResponseBody::raw(kestu::ipc::Bytes(size, 7)); }

struct ThresholdCase {
  const char* name;
  InvokeResponseBody body;
  bool parked;
};

class Thresholds : public testing::TestWithParam<ThresholdCase> {};

TEST_P(Thresholds, BothChannelKindsParkAtTheSameSizes) {
  const auto& c = GetParam();
  // Both channels park in this one queue, so a large message leaves two values in it.
  auto queue = std::make_shared<ChannelDataIpcQueue>();
  Sink callback_sink, page_sink;
  // This channel is a temporary that ends with the statement. A callback channel says nothing when
  // it ends, so one script is all that is expected from it.
  ASSERT_TRUE(Channel::callback_channel(5, queue, kOwner, callback_sink.fn()).send(c.body));
  {
    // The inner block drops the page channel before the counts are read, which is what brings out
    // its end marker.
    auto page = Channel::page_channel(6, queue, kOwner, page_sink.fn());
    ASSERT_TRUE(page.send(c.body));
  }
  ASSERT_EQ(callback_sink.scripts.size(), 1U);
  ASSERT_EQ(page_sink.scripts.size(), 2U);  // the message, then the end marker
  // The values stay in the queue because no page runs the fetch scripts here.
  EXPECT_EQ(queue->size(), c.parked ? 2U : 0U);
  const std::string fetch = "((k) => k.invoke('plugin:__KESTU_CHANNEL__|fetch', null, { headers: { 'Kestu-Channel-Id': '";
  EXPECT_EQ(callback_sink.scripts[0].starts_with(fetch), c.parked);
  EXPECT_EQ(page_sink.scripts[0].starts_with(fetch), c.parked);
}

// The limits themselves already park: JSON of 8191 bytes goes inline and 8192 does not, and
// likewise 1023 and 1024 for raw bytes.
INSTANTIATE_TEST_SUITE_P(Cases, Thresholds,
                         testing::Values(ThresholdCase{"json_8191_inline", json_of_size(8191), false},
                                         ThresholdCase{"json_8192_parked", json_of_size(8192), true},
                                         ThresholdCase{"bytes_1023_inline", bytes_of_size(1023), false},
                                         ThresholdCase{"bytes_1024_parked", bytes_of_size(1024), true}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(CallbackChannel, ScriptsForEachForm) {
  auto queue = std::make_shared<ChannelDataIpcQueue>();
  Sink sink;
  auto channel = Channel::callback_channel(9, queue, kOwner, sink.fn());
  ASSERT_TRUE(channel.send(InvokeResponseBody::json(R"({"a":1})")));
  ASSERT_TRUE(channel.send(InvokeResponseBody::raw({1, 2})));
  // Above the JSON limit, so the third script is a fetch.
  ASSERT_TRUE(channel.send(json_of_size(9000)));
  ASSERT_EQ(sink.scripts.size(), 3U);
  EXPECT_EQ(sink.scripts[0], R"(window.__KESTU_INTERNALS__.runCallback(9, {"a":1}))");
  EXPECT_EQ(sink.scripts[1], "window.__KESTU_INTERNALS__.runCallback(9, new Uint8Array([1,2]).buffer)");
  // Finds where the id begins: the searched text is 21 characters long, so adding 21 skips to the
  // first digit.
  const auto parked_id = sink.scripts[2].substr(sink.scripts[2].find("'Kestu-Channel-Id': '") + 21);
  // std::stoul reads the leading digits and stops at the quote, so the rest of the script does no
  // harm.
  const std::uint32_t id = std::stoul(parked_id);
  // The doubled braces are fmt's way of writing one literal brace. Only the id is filled in, as it
  // is not known beforehand.
  EXPECT_EQ(sink.scripts[2],
            fmt::format("((k) => k.invoke('plugin:__KESTU_CHANNEL__|fetch', null, {{ headers: {{ "
                        "'Kestu-Channel-Id': '{}' }} }}).then((response) => k.runCallback(9, response))"
                        ".catch(console.error))(window.__KESTU_INTERNALS__)",
                        id));
  // The id in the script must lead to the very message that was sent.
  EXPECT_EQ(queue->take(id, kOwner), json_of_size(9000));
}

TEST(PageChannel, IndexedMessagesThenTheEndMarkerOnTheLastDrop) {
  auto queue = std::make_shared<ChannelDataIpcQueue>();
  Sink sink;
  {
    auto channel = Channel::page_channel(4, queue, kOwner, sink.fn());
    // A copy is the same channel, not a new one. Sending through both in turn shows that they
    // share one index count.
    const Channel copy = channel;  // NOLINT(performance-unnecessary-copy-initialization)
    ASSERT_TRUE(channel.send(InvokeResponseBody::json("1")));
    ASSERT_TRUE(copy.send(InvokeResponseBody::raw({3})));
    ASSERT_TRUE(channel.send(json_of_size(8192)));
    // The fourth script must wait until both objects are gone, since the page would stop listening
    // at the end marker while the copy could still send.
    EXPECT_EQ(sink.scripts.size(), 3U);  // no end marker while a copy lives
  }
  ASSERT_EQ(sink.scripts.size(), 4U);
  EXPECT_EQ(sink.scripts[0], "window.__KESTU_INTERNALS__.runCallback(4, { message: 1, index: 0 })");
  EXPECT_EQ(sink.scripts[1], "window.__KESTU_INTERNALS__.runCallback(4, { message: new Uint8Array([3]).buffer, index: 1 })");
  // A parked message keeps its place too: the index is fixed when it is sent, so the page can put
  // the answer in order even if the fetch finishes late.
  EXPECT_TRUE(sink.scripts[2].ends_with(
      ".then((response) => k.runCallback(4, { message: response, index: 2 }))"
      ".catch(console.error))(window.__KESTU_INTERNALS__)"))
      << sink.scripts[2];
  // The end marker takes the next index, 3 after the messages 0 to 2, which tells the page how
  // many messages came before it.
  EXPECT_EQ(sink.scripts[3], "window.__KESTU_INTERNALS__.runCallback(4, { end: true, index: 3 })");
}

TEST(PageChannel, InterceptorTakesMessagesFirstAndIndexesStillAdvance) {
  auto queue = std::make_shared<ChannelDataIpcQueue>();
  Sink sink;
  std::vector<std::uint32_t> offered;
  {
    // Returning true means that the interceptor has taken the message, and no script is evaluated
    // for it. Here it takes the first and lets the second through.
    auto channel = Channel::page_channel(4, queue, kOwner, sink.fn(), [&](std::uint32_t index, const InvokeResponseBody&) {
      offered.push_back(index);
      return index == 0;
    });
    ASSERT_TRUE(channel.send(InvokeResponseBody::json("1")));
    ASSERT_TRUE(channel.send(InvokeResponseBody::json("2")));
  }
  EXPECT_EQ(offered, (std::vector<std::uint32_t>{0, 1}));
  // The message that went through and the end marker. The intercepted one still used up index 0,
  // so these carry 1 and 2.
  ASSERT_EQ(sink.scripts.size(), 2U);
  EXPECT_EQ(sink.scripts[0], "window.__KESTU_INTERNALS__.runCallback(4, { message: 2, index: 1 })");
  EXPECT_EQ(sink.scripts[1], "window.__KESTU_INTERNALS__.runCallback(4, { end: true, index: 2 })");
}

TEST(ChannelSend, EvaluationFailureIsTheSendError) {
  auto queue = std::make_shared<ChannelDataIpcQueue>();
  auto channel = Channel::callback_channel(1, queue, kOwner, [](std::string, bool) -> kestu::Result<> {
    return kestu::fail(kestu::Error::other("webview gone"));
  });
  auto sent = channel.send(InvokeResponseBody::json("1"));
  ASSERT_FALSE(sent);
  // The evaluator's error reaches the sender unchanged, so the caller can see why the page was not
  // reached.
  EXPECT_EQ(sent.error().message(), "webview gone");
}

// A value parked for a page that is no longer there would wait in the queue for ever.
TEST(ChannelSend, AParkedValueWhoseEvaluationFailsIsNotKept) {
  auto queue = std::make_shared<ChannelDataIpcQueue>();
  const auto gone = [](std::string, bool) -> kestu::Result<> { return kestu::fail(kestu::Error::other("page gone")); };
  for (auto channel : {Channel::callback_channel(1, queue, kOwner, gone), Channel::page_channel(2, queue, kOwner, gone)}) {
    // Exactly at the limit, so the value is parked before the script is tried. When the evaluation
    // fails, send must take it out again.
    EXPECT_FALSE(channel.send(json_of_size(kestu::kChannelJsonDirectLimit)));
    EXPECT_FALSE(channel.send(bytes_of_size(kestu::kChannelBytesDirectLimit)));
    EXPECT_EQ(queue->size(), 0U);
  }
}

TEST(ChannelDataQueue, IdsAdvanceAndEachValueIsFetchedOnceByItsOwnWebview) {
  ChannelDataIpcQueue queue;
  const auto a = queue.park(InvokeResponseBody::json("1"), kOwner);
  const auto b = queue.park(InvokeResponseBody::raw({1}), kOwner);
  // Ids come from one counter, whatever the kind of body.
  EXPECT_EQ(b, a + 1);
  // Same document number but another web view, so only the web view can be the reason for a
  // refusal.
  constexpr kestu::runtime::PageId kOther{kOwner.webview + 1, kOwner.document};

  struct Case {
    const char* name;
    kestu::HttpHeaders headers;
    kestu::runtime::PageId caller;
    std::optional<InvokeResponseBody> body;
    const char* error;
  };
  // The order of the cases matters, as they all work on one queue. The fetch with the plus sign
  // takes the value of a, which is why the next fetch of the same id finds nothing. The tries by
  // the other web view come before the owner's to show that they leave the value in place.
  const std::vector<Case> cases = {
      {"no header", {}, kOwner, std::nullopt, "missing channel id header"},
      {"not a number", {{"Kestu-Channel-Id", "x"}}, kOwner, std::nullopt, "missing channel id header"},
      // Another web view is told what an unknown id gets, and takes nothing from the owner.
      {"another web view", {{"Kestu-Channel-Id", std::to_string(a)}}, kOther, std::nullopt, "data not found"},
      {"plus sign", {{"Kestu-Channel-Id", fmt::format("+{}", a)}}, kOwner, InvokeResponseBody::json("1"), ""},
      {"second fetch", {{"Kestu-Channel-Id", std::to_string(a)}}, kOwner, std::nullopt, "data not found"},
      {"bytes, tried by another first", {{"Kestu-Channel-Id", std::to_string(b)}}, kOther, std::nullopt,
       "data not found"},
      {"bytes", {{"Kestu-Channel-Id", std::to_string(b)}}, kOwner, InvokeResponseBody::raw({1}), ""},
      {"never parked", {{"Kestu-Channel-Id", std::to_string(b + 100)}}, kOwner, std::nullopt, "data not found"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto got = kestu::fetch_channel_data(queue, c.headers, c.caller);
    if (c.body) {
      ASSERT_TRUE(got);
      EXPECT_EQ(*got, *c.body);
    } else {
      ASSERT_FALSE(got);
      EXPECT_EQ(got.error(), c.error);
    }
  }
  // Both values were handed out once, and neither the refused nor the unknown ids left anything
  // behind.
  EXPECT_EQ(queue.size(), 0U);
}

// A value lives as long as the page it was parked for. The next document of the same web view
// cannot take it, not even before the commit is heard of; once it is, the value is gone, and
// so is one parked for the old page afterwards (its sender read the page just before); when
// the web view goes, everything of it goes. Other web views keep theirs throughout.
TEST(ChannelDataQueue, ParkedValuesLiveAsLongAsTheirPage) {
  using kestu::runtime::PageId;
  ChannelDataIpcQueue queue;
  const PageId first{3, 0};
  // The same web view one document later.
  const PageId next{3, 1};
  const PageId elsewhere{4, 0};
  // Gives a single word or the error text, so each step below can be checked in one line.
  const auto fetch = [&](std::uint32_t id, PageId caller) {
    auto got = kestu::fetch_channel_data(queue, {{"Kestu-Channel-Id", std::to_string(id)}}, caller);
    return got ? std::string("fetched") : got.error();
  };

  const auto old_value = queue.park(InvokeResponseBody::json("1"), first);
  const auto kept_elsewhere = queue.park(InvokeResponseBody::json("2"), elsewhere);
  EXPECT_EQ(fetch(old_value, next), "data not found") << "the next document, before its commit is heard of";
  // The refused fetch removed nothing: the old page's value and the one of the other web view are
  // both still there.
  EXPECT_EQ(queue.size(), 2U);

  // From here on document 0 of web view 3 is over. Its values are dropped and later ones for it
  // are not kept.
  queue.page_committed(next);
  EXPECT_EQ(fetch(old_value, first), "data not found") << "dropped at the commit";
  const auto late = queue.park(InvokeResponseBody::json("3"), first);
  EXPECT_EQ(fetch(late, first), "data not found") << "parked for the old page after the commit";
  const auto current = queue.park(InvokeResponseBody::json("4"), next);
  // Only the values of the other web view and of the current page count. The late one for the old
  // page was never kept, though park still gave out an id for it.
  EXPECT_EQ(queue.size(), 2U);

  queue.forget_webview(next.webview);
  EXPECT_EQ(fetch(current, next), "data not found") << "dropped with the web view";
  // The queue must remember that the web view went. Otherwise a slow sender could leave a value
  // that nobody would ever fetch.
  const auto after_gone = queue.park(InvokeResponseBody::json("5"), next);
  EXPECT_EQ(fetch(after_gone, next), "data not found") << "parked for a web view that has gone";
  // Commits and removal in web view 3 did not touch the value of web view 4, which can still be
  // fetched by its page.
  EXPECT_EQ(fetch(kept_elsewhere, elsewhere), "fetched");
  EXPECT_EQ(queue.size(), 0U);
}

// The next document's first requests can arrive before its commit is heard of and so be
// counted for the document before: only the page token tells them apart. A value parked for a
// tokened call goes to that token alone; one parked without a token (a native channel) goes to
// any call of its page, as before.
TEST(ChannelDataQueue, ParkedValuesGoOnlyToThePageTokenThatParkedThem) {
  // An empty parked_for means parked without a token. On the fetching side a missing header and an
  // empty one are separate cases, and both are refused when the value has a token.
  const struct {
    const char* name;
    const char* parked_for;
    std::optional<std::string> presented;
    bool fetched;
  } cases[] = {
      {"same token", "a1b2", "a1b2", true},
      {"the token in another case", "a1b2", "A1B2", false},
      {"another token", "a1b2", "c3d4", false},
      {"no token", "a1b2", std::nullopt, false},
      {"empty token", "a1b2", "", false},
      {"parked without a token, fetched with one", "", "c3d4", true},
      {"parked without a token, fetched without", "", std::nullopt, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new queue for each case, so that a value left by a refused fetch cannot affect the next
    // one.
    ChannelDataIpcQueue queue;
    const auto id = queue.park(InvokeResponseBody::json("1"), kOwner, c.parked_for);
    kestu::HttpHeaders headers{{"Kestu-Channel-Id", std::to_string(id)}};
    // Left out altogether when there is no token, which is not the same request as one with an
    // empty header.
    if (c.presented) headers.emplace_back("kestu-page-token", *c.presented);
    auto got = kestu::fetch_channel_data(queue, headers, kOwner);
    ASSERT_EQ(got.has_value(), c.fetched);
    // After a successful fetch the value is gone, so the checks below apply only to refusals.
    if (c.fetched) continue;
    EXPECT_EQ(got.error(), "data not found");
    // A refused fetch leaves the value for its own page.
    EXPECT_TRUE(queue.take(id, kOwner, c.parked_for));
  }
}

// Channels made for a call park for that call's token, and take the value back with it when
// the fetch script cannot be sent.
TEST(ChannelDataQueue, ChannelsParkForTheirCallsToken) {
  auto queue = std::make_shared<ChannelDataIpcQueue>();
  std::vector<std::string> scripts;
  const auto sink = [&](std::string script, bool) -> kestu::Result<> {
    scripts.push_back(std::move(script));
    return {};
  };
  // Joins the page and the token of the call, so that a channel can park and take back with the
  // same pair.
  const kestu::ParkedOwner owner(kOwner, "a1b2");
  ASSERT_TRUE(Channel::callback_channel(5, queue, owner, sink).send(bytes_of_size(kestu::kChannelBytesDirectLimit)));
  ASSERT_TRUE(Channel::page_channel(6, queue, owner, sink).send(bytes_of_size(kestu::kChannelBytesDirectLimit)));
  // One value for each channel. The page channel also evaluated its end marker as it was dropped,
  // but that is never parked.
  EXPECT_EQ(queue->size(), 2U);
  for (const auto& script : scripts) EXPECT_EQ(script.find("a1b2"), std::string::npos) << "the token stays native";
  const auto gone = [](std::string, bool) -> kestu::Result<> { return kestu::fail(kestu::Error::other("gone")); };
  // The value is parked and then withdrawn when the evaluation fails. Taking it back without the
  // token would be refused and leave a third value in the queue.
  EXPECT_FALSE(Channel::callback_channel(7, queue, owner, gone).send(bytes_of_size(kestu::kChannelBytesDirectLimit)));
  EXPECT_EQ(queue->size(), 2U) << "taken back with its token";
}

TEST(ChannelArgument, TextFormOfThePageChannel) {
  kestu::testing::DispatchApp app;
  struct Case {
    nlohmann::json value;
    bool ok;
  };
  // Only the prefix followed by an unsigned number is accepted. A missing number, a cut prefix, a
  // negative id and a plain JSON number are all refused.
  const std::vector<Case> cases = {{"__CHANNEL__:12", true},
                                   {"__CHANNEL__:", false},
                                   {"CHANNEL__:12", false},
                                   {"__CHANNEL__:-1", false},
                                   {12, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.dump());
    const kestu::ipc::InvokeBody payload(nlohmann::json{{"onEvent", c.value}});
    const kestu::ipc::CommandArgs args("listen", payload);
    auto channel = kestu::channel_argument(*app.manager, app.webview(), 0, "", args, "onEvent");
    ASSERT_EQ(channel.has_value(), c.ok);
    if (c.ok) {
      // The id is the number after the prefix, so the channel answers to the page's callback 12.
      EXPECT_EQ(channel->id(), 12U);
    } else if (c.value.is_string()) {
      EXPECT_EQ(channel.error().message(),
                fmt::format("invalid args `onEvent` for command `listen`: invalid channel value `{}`, expected a string "
                            "in the `__CHANNEL__:ID` format",
                            c.value.get<std::string>()));
    }
  }
  // The accepted channel ended when it was dropped, through the web view's dispatcher.
  const auto scripts = app.recorder->scripts();
  // Just one of the five arguments gave a channel, so there is one script. Nothing was sent
  // through it, which is why its end marker has index 0.
  ASSERT_EQ(scripts.size(), 1U);
  EXPECT_EQ(scripts[0], "window.__KESTU_INTERNALS__.runCallback(12, { end: true, index: 0 })");
}

}  // namespace
