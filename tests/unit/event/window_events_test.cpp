/*
 * Checks how native window events become page events. window_event_emission maps one event to a
 * name, a JSON payload and an optional target; emit_window_event sends that result through a
 * Listeners bus. The first tests read the mapping alone, and the later ones drive a bus, with
 * FakePages where the scripts sent to a page matter. The close tests depend on order: listeners
 * are registered first, a CloseRequested built from a CloseSignal is emitted next, and then the
 * signal and bus.close_requests are read.
 */
#include <gtest/gtest.h>

#include "core/event/window_events.hpp"
#include "page_fixture.hpp"

namespace kestu {
namespace {

using nlohmann::json;
namespace we = runtime::window_event;
using Drag = runtime::DragDropEvent;

// One row of the mapping table. `what` only labels failures. A payload given as nullptr becomes
// JSON null, which is what events without data are expected to carry.
struct Case {
  const char* what;
  runtime::WindowEvent event;
  const char* name;
  json payload;
};

TEST(WindowEventEmission, NamesAndPayloads) {
  const std::vector<Case> cases{
      {"resized", we::Resized{{800, 600}}, "kestu://resize", json{{"width", 800}, {"height", 600}}},
      {"moved", we::Moved{{-5, 7}}, "kestu://move", json{{"x", -5}, {"y", 7}}},
      {"close", we::CloseRequested{}, "kestu://close-requested", nullptr},
      {"destroyed", we::Destroyed{}, "kestu://destroyed", nullptr},
      {"focus", we::Focused{true}, "kestu://focus", nullptr},
      {"blur", we::Focused{false}, "kestu://blur", nullptr},
      {"scale", we::ScaleFactorChanged{2.0, {10, 20}}, "kestu://scale-change",
       json{{"scaleFactor", 2.0}, {"size", {{"width", 10}, {"height", 20}}}}},
      {"light", we::ThemeChanged{runtime::Theme::Light}, "kestu://theme-changed", "light"},
      {"dark", we::ThemeChanged{runtime::Theme::Dark}, "kestu://theme-changed", "dark"},
      {"enter", we::DragDrop{Drag{Drag::Kind::Enter, {"/a", "/b"}, {1.5, 2}}}, "kestu://drag-enter",
       json{{"paths", {"/a", "/b"}}, {"position", {{"x", 1.5}, {"y", 2.0}}}}},
      {"over", we::DragDrop{Drag{Drag::Kind::Over, {"/ignored"}, {3, 4}}}, "kestu://drag-over",
       json{{"position", {{"x", 3.0}, {"y", 4.0}}}}},
      {"drop", we::DragDrop{Drag{Drag::Kind::Drop, {"/c"}, {0, 0}}}, "kestu://drag-drop",
       json{{"paths", {"/c"}}, {"position", {{"x", 0.0}, {"y", 0.0}}}}},
      {"leave", we::DragDrop{Drag{Drag::Kind::Leave, {}, {}}}, "kestu://drag-leave", nullptr},
  };
  for (const auto& c : cases) {
    auto emission = window_event_emission("main", true, c.event);
    // The emission is dereferenced below, so a failed mapping has to end the test here.
    ASSERT_TRUE(emission) << c.what;
    EXPECT_EQ(emission->event, c.name) << c.what;
    EXPECT_EQ(emission->payload, c.payload) << c.what;
    // Drag events carry a target of their own. For the other rows the target is empty and the
    // audience comes from reaches(), as the next test shows for a resize.
    EXPECT_EQ(emission->target.has_value(), std::holds_alternative<we::DragDrop>(c.event)) << c.what;
  }
}

TEST(WindowEventEmission, Audiences) {
  const runtime::WindowEvent drag = we::DragDrop{Drag{Drag::Kind::Over, {}, {}}};
  // For a drag the flag picks the audience: true gives the any_label target, false the window
  // target.
  EXPECT_EQ(window_event_emission("main", true, drag)->target, EventTarget::any_label("main"));
  EXPECT_EQ(window_event_emission("main", false, drag)->target, EventTarget::window("main"));

  // Every other event reaches the listeners of this window only.
  const auto resize = *window_event_emission("main", true, we::Resized{});
  // Sharing the label is not enough to hear the event: webview("main") and any_label("main") are
  // refused, while any(), which names no window, is let through.
  const std::vector<std::pair<EventTarget, bool>> cases{
      {EventTarget::any(), true},          {EventTarget::window("main"), true},
      {EventTarget::webview_window("main"), true}, {EventTarget::any_label("main"), false},
      {EventTarget::webview("main"), false},       {EventTarget::app(), false},
      {EventTarget::window("other"), false},
  };
  for (const auto& [listener, heard] : cases)
    EXPECT_EQ(resize.reaches(listener), heard) << event_target_to_json(listener);
}

// One bad path fails the whole event, even with a good path beside it; it is not dropped from the
// list. Enter and Drop are the kinds whose payload lists paths. The byte 0xff never occurs in
// valid UTF-8.
TEST(WindowEventEmission, PathThatIsNotUtf8Fails) {
  for (auto kind : {Drag::Kind::Enter, Drag::Kind::Drop}) {
    auto emission = window_event_emission("main", true, we::DragDrop{Drag{kind, {"/ok", "/bad\xff"}, {}}});
    ASSERT_FALSE(emission);
    EXPECT_EQ(emission.error().value(), "path contains invalid UTF-8 characters");
  }
}

TEST(WindowEventEmission, PageListenerOnTheWindowPreventsTheClose) {
  // The targets that prevent a close are the ones tied to this window, so any_label("main") does
  // not count although its label matches.
  const std::vector<std::pair<EventTarget, bool>> cases{
      {EventTarget::window("main"), true},
      {EventTarget::webview_window("main"), true},
      {EventTarget::any_label("main"), false},
      {EventTarget::window("other"), false},
  };
  for (const auto& [target, prevented] : cases) {
    // A fresh bus for each row makes the listener's id 0, which the expected script below names.
    testing::FakePages pages{{"main"}};
    Listeners bus(pages.source());
    ASSERT_TRUE(bus.listen_js(pages.endpoint("main"), std::string(kCloseRequestedEvent), target, 3));
    // Cleared after the registration, so that the comparison below sees just the script the close
    // delivers.
    pages.clear();
    // The event is built from this signal and the outcome is read back from this variable, so the
    // two have to share state.
    runtime::CloseSignal signal;
    ASSERT_TRUE(emit_window_event(bus, "main", true, we::CloseRequested{signal}));
    EXPECT_EQ(signal.prevented(), prevented) << event_target_to_json(target);
    // The event goes out either way; the id is listed only when the listener is this window's.
    EXPECT_EQ(pages.scripts("main"),
              std::vector<std::string>{testing::delivery_program(kCloseRequestedEvent, "null",
                                                                 prevented ? std::vector<EventId>{0}
                                                                           : std::vector<EventId>{})});
  }
}

// A close the pages hold waits for their listeners' answers: only the ids told of a request
// count, a prevented answer keeps the window without using up the hold, the first answer that
// did not prevent lets it go, and once the window has gone nothing waits any more.
TEST(WindowEventEmission, HeldCloseIsDecidedByTheListenersAnswers) {
  testing::FakePages pages{{"main", "other"}};
  Listeners bus(pages.source());
  const auto close_event = std::string(kCloseRequestedEvent);
  // first and second listen on main's own window target and take part in its hold. elsewhere
  // belongs to another window, and unrelated listens on any(), which is enough to hear a resize
  // but not to hold a close.
  const EventId first = *bus.listen_js(pages.endpoint("main"), close_event, EventTarget::window("main"), 1);
  const EventId second = *bus.listen_js(pages.endpoint("main"), close_event, EventTarget::window("main"), 2);
  const EventId elsewhere = *bus.listen_js(pages.endpoint("other"), close_event, EventTarget::window("other"), 3);
  const EventId unrelated = *bus.listen_js(pages.endpoint("main"), close_event, EventTarget::any(), 4);

  // Nothing is held before a request: an answer cannot close the window.
  EXPECT_EQ(bus.close_requests.answer(first, false), std::nullopt);

  runtime::CloseSignal signal;
  // Emitting records which ids were told of the request. The prevented signal then keeps the
  // window open until one of them answers.
  ASSERT_TRUE(emit_window_event(bus, "main", true, we::CloseRequested{signal}));
  ASSERT_TRUE(signal.prevented());
  // answer(id, prevented) gives the label of the window to close, or nullopt when the answer
  // decides nothing. These two pass false, the answer that would release the hold if their ids
  // counted.
  EXPECT_EQ(bus.close_requests.answer(unrelated, false), std::nullopt) << "a listener the request was not held for";
  EXPECT_EQ(bus.close_requests.answer(elsewhere, false), std::nullopt) << "another window's listener";
  EXPECT_EQ(bus.close_requests.answer(first, true), std::nullopt) << "a prevented close";
  // A second request while the first's answers are still on their way: the late prevented
  // answer to the first leaves the second's hold in place.
  runtime::CloseSignal next;
  ASSERT_TRUE(emit_window_event(bus, "main", true, we::CloseRequested{next}));
  EXPECT_EQ(bus.close_requests.answer(second, true), std::nullopt) << "a late prevented answer";
  // The hold has outlived two prevented answers, one from each listener. The first false ends it
  // and names the window to close, even though second had answered true just before.
  EXPECT_EQ(bus.close_requests.answer(second, false), std::optional<std::string>("main"));
  // Answered: the same answer again, or a late one, closes nothing.
  EXPECT_EQ(bus.close_requests.answer(second, false), std::nullopt);
  // first has not answered false since the request, yet it gets nothing: the one releasing answer
  // ended the hold for both listeners.
  EXPECT_EQ(bus.close_requests.answer(first, false), std::nullopt);

  // A window that goes while its close is held leaves nothing to answer.
  runtime::CloseSignal again;
  ASSERT_TRUE(emit_window_event(bus, "main", true, we::CloseRequested{again}));
  // Emitting Destroyed on the same bus is what clears the hold. Without it, the false answer below
  // would return main, as second's did above.
  ASSERT_TRUE(emit_window_event(bus, "main", true, we::Destroyed{}));
  EXPECT_EQ(bus.close_requests.answer(first, false), std::nullopt);
}

TEST(WindowEventEmission, EmitsThroughTheBus) {
  // This bus has no page source. The listeners are C++ callbacks that share one vector, so `heard`
  // keeps the deliveries of three event names in the order they happened.
  Listeners bus;
  std::vector<std::string> heard;
  bus.listen("kestu://drag-drop", EventTarget::any_label("main"), [&](const Event& e) { heard.push_back(e.payload); });
  // This listener has to stay silent: a resize does not reach an any_label target, so no resize
  // payload may turn up in `heard`.
  bus.listen("kestu://resize", EventTarget::any_label("main"), [&](const Event& e) { heard.push_back(e.payload); });
  bus.listen("kestu://window-created", EventTarget::app(), [&](const Event& e) { heard.push_back(e.payload); });

  ASSERT_TRUE(emit_window_event(bus, "main", true, we::DragDrop{Drag{Drag::Kind::Drop, {"/p"}, {1, 2}}}));
  // With false the event is aimed at window("main"), and the any_label listener still hears it.
  ASSERT_TRUE(emit_window_event(bus, "main", false, we::DragDrop{Drag{Drag::Kind::Drop, {"/q"}, {1, 2}}}));
  ASSERT_TRUE(emit_window_event(bus, "main", true, we::Resized{{1, 1}}));
  // 0xc3 opens a two-byte UTF-8 sequence that never ends. The emit fails before anything is
  // delivered, so `heard` gains no entry.
  ASSERT_FALSE(emit_window_event(bus, "main", true, we::DragDrop{Drag{Drag::Kind::Drop, {"\xc3"}, {}}}));
  ASSERT_TRUE(emit_window_created(bus, "main"));
  // Five emits leave three entries, since the resize and the bad path add none. Payloads arrive as
  // JSON text, and the position 1, 2 is written as 1.0 and 2.0 because its members are floating
  // point.
  EXPECT_EQ(heard, (std::vector<std::string>{R"({"paths":["/p"],"position":{"x":1.0,"y":2.0}})",
                                             R"({"paths":["/q"],"position":{"x":1.0,"y":2.0}})",
                                             R"({"label":"main"})"}));
}

}  // namespace
}  // namespace kestu
