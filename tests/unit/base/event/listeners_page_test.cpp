/*
 * Registers page listeners on a bus, emits events and compares the scripts that the fake pages
 * recorded. A registration runs a script in the page and stores a record for its web view; an
 * emission then runs one delivery script in each web view with a record for that event, listing
 * the ids whose targets match. Ids count up from 0 on each bus, and the expected texts depend on
 * that. Because registering also runs a script, tests that compare deliveries clear the pages
 * first. The rest covers failures, removal, committed documents, the question asked when a window
 * closes, and the plugin commands.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <tuple>

#include "kestu/event/commands.hpp"
#include "kestu/event/listeners.hpp"
#include "page_fixture.hpp"

namespace kestu {
namespace {

using nlohmann::json;
using testing::FakePages;

using testing::delivery_program;

// Takes the ids by value so that a call can write them as a braced list. The text comes from the
// fixture's helper; the literal form of a delivery script is spelled out once, in
// DeliveriesGoToTheDeliveryFunctionAndMayBeJoined.
std::string delivery(const std::string& event, const std::string& payload, std::vector<EventId> ids) {
  return delivery_program(event, payload, ids);
}

// GoogleTest builds a new fixture object for each test, so every test starts with an empty bus
// whose first id is 0.
class PageListeners : public ::testing::Test {
 protected:
  // Declared before the bus, which is built from its source; members are also destroyed in reverse
  // order, so the pages outlive the bus.
  FakePages pages{{"a", "b", "c"}};
  Listeners bus{pages.source()};

  // Registers on behalf of the web view's current page. Use it only where registration must
  // succeed, as the id is read out of the result; a test that expects a refusal calls listen_js
  // itself.
  EventId listen(const std::string& webview, const std::string& event, const EventTarget& target,
                 std::uint32_t handler = 7) {
    auto id = bus.listen_js(pages.endpoint(webview), pages.page(webview), event, target, handler);
    EXPECT_TRUE(id);
    return *id;
  }
};

// A delivery is the element [event, payload, ids] of the list the page's delivery function is
// called with, and nothing but JSON: the page reads it as data.
TEST_F(PageListeners, DeliveryFormat) {
  // The payload is JSON text already and goes in unquoted, so "null" becomes null, while the event
  // name is encoded here: a real tab and a single backslash come out as \t and \\. The id
  // 4294967295 is the largest 32-bit value and must not turn negative.
  const std::vector<std::tuple<std::string, std::string, std::vector<EventId>, std::string>> cases{
      {"kestu://focus", R"({"a":1})", {0, 3}, R"(["kestu://focus",{"a":1},[0,3]])"},
      {"e", "null", {}, R"(["e",null,[]])"},
      // An event name that needs escaping stays one string.
      {"a\"b</script>", "1", {4294967295u}, R"(["a\"b</script>",1,[4294967295]])"},
      {"tab\there\\", "[]", {1}, R"(["tab\there\\",[],[1]])"},
  };
  for (const auto& [event, payload, ids, expected] : cases) {
    const std::string entry = event_delivery(event, payload, ids);
    EXPECT_EQ(entry, expected);
    // With exceptions switched off, malformed text yields a discarded value instead of a throw,
    // and the array check below reports it together with the entry.
    const json parsed = json::parse(entry, nullptr, false);
    ASSERT_TRUE(parsed.is_array()) << entry;
    EXPECT_EQ(parsed[0], event);
  }
}

TEST_F(PageListeners, DeliveriesGoToTheDeliveryFunctionAndMayBeJoined) {
  listen("a", "ev", EventTarget::any());
  pages.clear();
  ASSERT_TRUE(bus.emit("ev", json{{"n", 1}}));
  // The outer brackets are a list of deliveries with one element. That is what lets neighbouring
  // calls be joined into one call with a longer list.
  EXPECT_EQ(pages.scripts("a"), std::vector<std::string>{R"(__internal_unstable_listeners_function_id__([["ev",{"n":1},[0]]]))"});
  EXPECT_EQ(pages.joinable("a"), std::vector<bool>{true});
  // A payload handed over ready-made goes to the same function, but alone: nothing says it parses.
  pages.clear();
  // The cut-off payload is copied into the script unchanged. A syntax error keeps a whole script
  // from running, so joining this one with others would lose their deliveries too; hence it is
  // marked as not joinable.
  ASSERT_TRUE(bus.emit_args(EmitArgs{"ev", R"({"cut)", false}, {}));
  EXPECT_EQ(pages.scripts("a"), std::vector<std::string>{R"(__internal_unstable_listeners_function_id__([["ev",{"cut,[0]]]))"});
  EXPECT_EQ(pages.joinable("a"), std::vector<bool>{false});
}

TEST_F(PageListeners, OneScriptPerWebviewWithAllMatchingIdsEvenWhenNoneMatch) {
  EXPECT_EQ(listen("a", "ev", EventTarget::any()), 0u);
  EXPECT_EQ(listen("a", "ev", EventTarget::window("main")), 1u);
  listen("a", "ev", EventTarget::webview("main"));
  listen("b", "ev", EventTarget::window("other"));
  listen("c", "unrelated", EventTarget::any());
  pages.clear();

  // Of the listeners in a, id 0 hears any target and id 1 names this window. Id 2 has the same
  // label but names a webview, so it is left out.
  ASSERT_TRUE(bus.emit_to(EventTarget::window("main"), "ev", json{{"n", 1}}));
  EXPECT_EQ(pages.scripts("a"), std::vector<std::string>{delivery("ev", R"({"n":1})", {0, 1})});
  // b has records for the event, none of which matches: it still gets one script.
  EXPECT_EQ(pages.scripts("b"), std::vector<std::string>{delivery("ev", R"({"n":1})", {})});
  EXPECT_TRUE(pages.scripts("c").empty());

  pages.clear();
  // An emission without a target reaches every listener of the event, so the lists become 0, 1, 2
  // for a and 3 for b.
  ASSERT_TRUE(bus.emit("ev", nullptr));
  EXPECT_EQ(pages.scripts("a"), std::vector<std::string>{delivery("ev", "null", {0, 1, 2})});
  EXPECT_EQ(pages.scripts("b"), std::vector<std::string>{delivery("ev", "null", {3})});
}

TEST_F(PageListeners, RegistrationScriptCarriesEncodedValues) {
  // The label holds both kinds of quote and a closing tag. It has to arrive as a JSON string, in
  // which only the double quote needs a backslash.
  listen("a", "ev", EventTarget::window("x\"'</script>"), 42);
  const auto scripts = pages.scripts("a");
  ASSERT_EQ(scripts.size(), 1u);
  const std::string& script = scripts[0];
  EXPECT_NE(script.find(R"(window["__internal_unstable_listeners_object_id__"])"), std::string::npos);
  EXPECT_NE(script.find(R"({ target: {"kind":"Window","label":"x\"'</script>"}, handlerId: 42 })"),
            std::string::npos)
      << script;
  // The id is the property's key, 0 for the first listener. A property defined this way can be
  // deleted later only if it is configurable.
  EXPECT_NE(script.find(R"(Object.defineProperty(eventListeners, "0", { value: listener, configurable: true }))"),
            std::string::npos)
      << script;
  EXPECT_NE(script.find(R"(["ev"])"), std::string::npos) << script;
}

TEST_F(PageListeners, FailedRegistrationStoresNothingAndSpendsTheId) {
  pages.fail_in("b");
  auto failed = bus.listen_js(pages.endpoint("b"), pages.page("b"), "ev", EventTarget::any(), 1);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message(), "evaluation failed in b");
  // The refused registration used up id 0, so this one gets 1. Ids are not handed out again after
  // a failure.
  EXPECT_EQ(listen("a", "ev", EventTarget::any()), 1u);
  pages.clear();
  // Page b still refuses evaluation, so a record left behind for it would make this emission fail.
  ASSERT_TRUE(bus.emit("ev", 1));
  EXPECT_EQ(pages.scripts("a").size(), 1u);
  EXPECT_TRUE(pages.scripts("b").empty());
}

TEST_F(PageListeners, UnlistenRemovesOnlyThatIdOfThatEvent) {
  const EventId first = listen("a", "ev", EventTarget::any());
  const EventId second = listen("a", "ev", EventTarget::any());
  const EventId other = listen("b", "other", EventTarget::any());

  // An id is looked up under its event, so a mismatched pair must leave both events' records
  // alone.
  bus.unlisten_js("other", first);  // wrong event: nothing changes
  bus.unlisten_js("ev", 999);       // never given out
  pages.clear();
  ASSERT_TRUE(bus.emit("ev", 0));
  EXPECT_EQ(pages.scripts("a"), std::vector<std::string>{delivery("ev", "0", {first, second})});

  bus.unlisten_js("ev", first);
  pages.clear();
  ASSERT_TRUE(bus.emit("ev", 0));
  EXPECT_EQ(pages.scripts("a"), std::vector<std::string>{delivery("ev", "0", {second})});

  // Once the last record of the event is gone, the web view receives no script for it.
  bus.unlisten_js("ev", second);
  pages.clear();
  ASSERT_TRUE(bus.emit("ev", 0));
  EXPECT_TRUE(pages.scripts("a").empty());
  ASSERT_TRUE(bus.emit("other", 0));
  // The listener for the other event survives both the mismatched removal above and the removal of
  // the last "ev" record.
  EXPECT_EQ(pages.scripts("b"), std::vector<std::string>{delivery("other", "0", {other})});
}

TEST_F(PageListeners, AForgottenWebviewKeepsNoRecords) {
  listen("a", "ev", EventTarget::window("a"));
  listen("a", "kestu://close-requested", EventTarget::window("a"));
  const EventId kept = listen("b", "ev", EventTarget::any());
  // Drops the records of this web view for all its events at once. The label in the next call has
  // no records, and forgetting it does nothing.
  bus.forget_webview("a");
  bus.forget_webview("never-listened");
  EXPECT_FALSE(bus.has_js_listener_for_window("kestu://close-requested", "a"));
  pages.clear();
  ASSERT_TRUE(bus.emit("ev", 0));
  // No script at all, rather than a delivery with an empty id list, shows that the record itself
  // is gone.
  EXPECT_TRUE(pages.scripts("a").empty());
  EXPECT_EQ(pages.scripts("b"), std::vector<std::string>{delivery("ev", "0", {kept})});
}

// When a new document commits, the records of the documents before it go, whichever order the
// commit and the registrations are heard of in: a record is judged by the document that asked
// for it, not by when it arrives. Other web views, and a web view that replaced a closed one
// of the same label, are judged by their own documents.
TEST_F(PageListeners, ACommittedDocumentDropsTheRecordsOfTheOnesBefore) {
  struct Step {
    // A Listen step registers through the endpoint of a whatever its label says; the label matters
    // only to Commit.
    enum Kind { Listen, Commit } kind;
    runtime::PageId page;
    std::string label = "a";
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    bool kept;  // whether the last listen's record is there at the end
  };
  // The second argument is the document's number within its web view, so these are three
  // successive documents of a.
  const runtime::PageId old_page = pages.page("a", 0);
  const runtime::PageId new_page = pages.page("a", 1);
  const runtime::PageId newer_page = pages.page("a", 2);
  const runtime::PageId other = pages.page("b", 0);
  // A later web view with the label "a" (ids count up): its documents count from 0 again.
  const runtime::PageId successor{new_page.webview + 10, 0};
  // Pages are ordered by web view id first and document number second: the successor's document 0
  // is newer than document 1 of the closed web view. The newest page heard of counts, so a commit
  // of document 1 arriving after that of document 2 does not move the mark back. In the last row
  // no commit takes place; the successor's registration alone is enough to outdate the old page.
  const std::vector<Case> cases{
      {"made before the commit", {{Step::Listen, old_page}, {Step::Commit, new_page}}, false},
      {"the old page's, stored after the commit", {{Step::Commit, new_page}, {Step::Listen, old_page}}, false},
      {"the new page's, before its commit is heard of", {{Step::Listen, new_page}, {Step::Commit, new_page}}, true},
      {"the new page's, after its commit", {{Step::Commit, new_page}, {Step::Listen, new_page}}, true},
      {"the new page's, then a newer commit", {{Step::Listen, new_page}, {Step::Commit, newer_page}}, false},
      {"a commit heard late changes nothing", {{Step::Commit, newer_page}, {Step::Commit, new_page}, {Step::Listen, newer_page}}, true},
      {"another web view's commit", {{Step::Listen, old_page}, {Step::Commit, other, "b"}}, true},
      {"the successor's first page", {{Step::Commit, new_page}, {Step::Listen, successor}}, true},
      {"the closed web view's, after its successor's", {{Step::Listen, successor}, {Step::Listen, old_page}}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row gets its own bus, so that commits from one row cannot outdate pages in the next.
    Listeners fresh(pages.source());
    std::optional<EventId> last;
    for (const auto& step : c.steps) {
      if (step.kind == Step::Commit) {
        fresh.page_committed(step.label, step.page);
      } else {
        auto id = fresh.listen_js(pages.endpoint("a"), step.page, "kestu://close-requested", EventTarget::window("a"), 1);
        // Registering from an outdated document still succeeds and gives an id; only the record is
        // missing afterwards.
        ASSERT_TRUE(id);
        last = *id;
      }
    }
    // Looks for the id of the last listen instead of asking whether there is any listener, because
    // in the last row the successor's record is still there while the old page's is not.
    const auto ids = fresh.js_listener_ids_for_window("kestu://close-requested", "a");
    EXPECT_EQ(std::find(ids.begin(), ids.end(), *last) != ids.end(), c.kept);
  }
}

TEST_F(PageListeners, EvaluationFailureStopsTheEmission) {
  listen("a", "ev", EventTarget::any());
  listen("b", "ev", EventTarget::any());
  int native_calls = 0;
  bus.listen("ev", EventTarget::any(), [&](const Event&) { ++native_calls; });
  pages.clear();
  pages.fail_in("a");
  auto emitted = bus.emit("ev", 0);
  // Pages are served before native listeners and the first failure ends the emission, so b gets no
  // script and the native callback never runs.
  ASSERT_FALSE(emitted);
  EXPECT_EQ(emitted.error().message(), "evaluation failed in a");
  EXPECT_TRUE(pages.scripts("b").empty());
  EXPECT_EQ(native_calls, 0);
}

TEST_F(PageListeners, UnserialisablePayloadDeliversNothing) {
  listen("a", "ev", EventTarget::any());
  pages.clear();
  // A lone 0xff byte is not valid UTF-8 and cannot be written as JSON. The payload is serialised
  // before any page is reached, so the failure comes back as an error with nothing delivered.
  auto emitted = bus.emit("ev", json("\xff"));
  ASSERT_FALSE(emitted);
  EXPECT_EQ(emitted.error().kind(), ErrorKind::Json);
  EXPECT_TRUE(pages.scripts("a").empty());
}

TEST_F(PageListeners, CloseFlowQuestion) {
  // Only a listener that names the window, as a window or a webview window, counts. One for any
  // target does not, although it would hear an event emitted to that window.
  const std::vector<std::pair<EventTarget, bool>> cases{
      {EventTarget::window("main"), true},      {EventTarget::webview_window("main"), true},
      {EventTarget::any_label("main"), false},  {EventTarget::any(), false},
      {EventTarget::webview("main"), false},    {EventTarget::window("other"), false},
  };
  for (const auto& [target, expected] : cases) {
    // Needs no page source, since this test only asks about records and never emits.
    Listeners fresh;
    auto id = fresh.listen_js(pages.endpoint("a"), pages.page("a"), "kestu://close-requested", target, 1);
    ASSERT_TRUE(id);
    EXPECT_EQ(fresh.has_js_listener_for_window("kestu://close-requested", "main"), expected)
        << event_target_to_json(target);
    EXPECT_FALSE(fresh.has_js_listener_for_window("kestu://resize", "main"));
    fresh.unlisten_js("kestu://close-requested", *id);
    EXPECT_FALSE(fresh.has_js_listener_for_window("kestu://close-requested", "main"));
  }
}

TEST_F(PageListeners, EventPluginCommands) {
  auto id = event_plugin::listen(bus, pages.endpoint("a"), pages.page("a"), EventName{"ev"}, EventTarget::app(), 5);
  ASSERT_TRUE(id);
  EXPECT_EQ(*id, 0u);
  pages.clear();

  // A missing payload is delivered as null.
  ASSERT_TRUE(event_plugin::emit(bus, EventName{"ev"}, std::nullopt));
  // The only listener is for the app target, so emitting to a window still runs a script in a, but
  // with an empty id list.
  ASSERT_TRUE(event_plugin::emit_to(bus, EventTarget::window("main"), EventName{"ev"}, json{1, 2}));
  ASSERT_TRUE(event_plugin::emit_to(bus, EventTarget::app(), EventName{"ev"}, json("x")));
  EXPECT_EQ(pages.scripts("a"), (std::vector<std::string>{delivery("ev", "null", {0}), delivery("ev", "[1,2]", {}),
                                                           delivery("ev", R"("x")", {0})}));

  // Removing an id that was never given out counts as success, so a page may repeat an unlisten
  // without getting an error.
  EXPECT_TRUE(event_plugin::unlisten(bus, EventName{"ev"}, 12345));
  ASSERT_TRUE(event_plugin::unlisten(bus, EventName{"ev"}, *id));
  pages.clear();
  ASSERT_TRUE(event_plugin::emit(bus, EventName{"ev"}, json(1)));
  EXPECT_TRUE(pages.scripts("a").empty());
}

}  // namespace
}  // namespace kestu
