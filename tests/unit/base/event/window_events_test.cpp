#include <gtest/gtest.h>

#include "kestu/event/window_events.hpp"
#include "page_fixture.hpp"

namespace kestu {
namespace {

using nlohmann::json;
namespace we = runtime::window_event;
using Drag = runtime::DragDropEvent;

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
    ASSERT_TRUE(emission) << c.what;
    EXPECT_EQ(emission->event, c.name) << c.what;
    EXPECT_EQ(emission->payload, c.payload) << c.what;
    EXPECT_EQ(emission->target.has_value(), std::holds_alternative<we::DragDrop>(c.event)) << c.what;
  }
}

TEST(WindowEventEmission, Audiences) {
  const runtime::WindowEvent drag = we::DragDrop{Drag{Drag::Kind::Over, {}, {}}};
  EXPECT_EQ(window_event_emission("main", true, drag)->target, EventTarget::any_label("main"));
  EXPECT_EQ(window_event_emission("main", false, drag)->target, EventTarget::window("main"));

  // Every other event reaches the listeners of this window only.
  const auto resize = *window_event_emission("main", true, we::Resized{});
  const std::vector<std::pair<EventTarget, bool>> cases{
      {EventTarget::any(), true},          {EventTarget::window("main"), true},
      {EventTarget::webview_window("main"), true}, {EventTarget::any_label("main"), false},
      {EventTarget::webview("main"), false},       {EventTarget::app(), false},
      {EventTarget::window("other"), false},
  };
  for (const auto& [listener, heard] : cases)
    EXPECT_EQ(resize.reaches(listener), heard) << event_target_to_json(listener);
}

TEST(WindowEventEmission, PathThatIsNotUtf8Fails) {
  for (auto kind : {Drag::Kind::Enter, Drag::Kind::Drop}) {
    auto emission = window_event_emission("main", true, we::DragDrop{Drag{kind, {"/ok", "/bad\xff"}, {}}});
    ASSERT_FALSE(emission);
    EXPECT_EQ(emission.error().value(), "path contains invalid UTF-8 characters");
  }
}

TEST(WindowEventEmission, PageListenerOnTheWindowPreventsTheClose) {
  const std::vector<std::pair<EventTarget, bool>> cases{
      {EventTarget::window("main"), true},
      {EventTarget::webview_window("main"), true},
      {EventTarget::any_label("main"), false},
      {EventTarget::window("other"), false},
  };
  for (const auto& [target, prevented] : cases) {
    testing::FakePages pages{{"main"}};
    Listeners bus(pages.source());
    ASSERT_TRUE(bus.listen_js(pages.endpoint("main"), pages.page("main"), std::string(kCloseRequestedEvent), target, 3));
    pages.clear();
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

// A close the pages hold waits for one answer: only a listener the request was delivered to,
// answering from the page that registered it, counts; the first such answer decides, so a
// prevented close cannot be turned into a destroy later, nor answered twice; once the window
// has gone nothing waits any more.
TEST(WindowEventEmission, HeldCloseIsDecidedByOneAnswerFromTheListeningPage) {
  testing::FakePages pages{{"main", "other"}};
  Listeners bus(pages.source());
  const auto close_event = std::string(kCloseRequestedEvent);
  const runtime::PageId main_page = pages.page("main");
  const runtime::PageId other_page = pages.page("other");
  // A page of "other" may listen for main's close requests too.
  const EventId first = *bus.listen_js(pages.endpoint("main"), main_page, close_event, EventTarget::window("main"), 1);
  const EventId watcher = *bus.listen_js(pages.endpoint("other"), other_page, close_event, EventTarget::window("main"), 2);
  const EventId elsewhere = *bus.listen_js(pages.endpoint("other"), other_page, close_event, EventTarget::window("other"), 3);
  const EventId unrelated = *bus.listen_js(pages.endpoint("main"), main_page, close_event, EventTarget::any(), 4);
  auto& requests = bus.close_requests;
  const auto request = [&] {
    runtime::CloseSignal signal;
    EXPECT_TRUE(emit_window_event(bus, "main", true, we::CloseRequested{signal}));
    EXPECT_TRUE(signal.prevented());
  };

  EXPECT_EQ(requests.answer(main_page, first, false), std::nullopt) << "nothing is held before a request";

  request();
  EXPECT_EQ(requests.answer(main_page, unrelated, false), std::nullopt) << "a listener the request was not held for";
  EXPECT_EQ(requests.answer(other_page, elsewhere, false), std::nullopt) << "another window's listener";
  EXPECT_EQ(requests.answer(other_page, first, false), std::nullopt) << "another page naming main's listener";
  EXPECT_EQ(requests.answer(main_page, first, true), std::nullopt) << "the page prevents the close";
  EXPECT_EQ(requests.answer(main_page, first, false), std::nullopt) << "the veto, turned into a close later";
  EXPECT_EQ(requests.answer(other_page, watcher, false), std::nullopt) << "another listener, after the veto";

  request();
  EXPECT_EQ(requests.answer(other_page, watcher, false), std::optional<std::string>("main"))
      << "a listener of another web view the request was delivered to";
  EXPECT_EQ(requests.answer(main_page, first, false), std::nullopt) << "a second answer to the same request";

  // The web view is what counts, not its document: WebKit may hand over a page's first requests
  // before it reports the page's commit, so an answer may be counted to a document off by one.
  request();
  EXPECT_EQ(requests.answer(pages.page("main", 1), first, false), std::optional<std::string>("main"))
      << "the listener's web view, counted to another document";

  // Two closes before the page has answered the first: its late veto of the first is not the
  // answer to the second, which it then lets go.
  request();
  request();
  EXPECT_EQ(requests.answer(main_page, first, true), std::nullopt) << "the veto of the first close";
  EXPECT_TRUE(requests.holds("main")) << "the late veto decided the second close";
  EXPECT_EQ(requests.answer(main_page, first, false), std::optional<std::string>("main"))
      << "the answer to the second close";

  // A window that goes while its close is held leaves nothing to answer.
  request();
  ASSERT_TRUE(emit_window_event(bus, "main", true, we::Destroyed{}));
  EXPECT_EQ(requests.answer(main_page, first, false), std::nullopt);
}

TEST(WindowEventEmission, EmitsThroughTheBus) {
  Listeners bus;
  std::vector<std::string> heard;
  bus.listen("kestu://drag-drop", EventTarget::any_label("main"), [&](const Event& e) { heard.push_back(e.payload); });
  bus.listen("kestu://resize", EventTarget::any_label("main"), [&](const Event& e) { heard.push_back(e.payload); });
  bus.listen("kestu://window-created", EventTarget::app(), [&](const Event& e) { heard.push_back(e.payload); });

  ASSERT_TRUE(emit_window_event(bus, "main", true, we::DragDrop{Drag{Drag::Kind::Drop, {"/p"}, {1, 2}}}));
  ASSERT_TRUE(emit_window_event(bus, "main", false, we::DragDrop{Drag{Drag::Kind::Drop, {"/q"}, {1, 2}}}));
  ASSERT_TRUE(emit_window_event(bus, "main", true, we::Resized{{1, 1}}));
  ASSERT_FALSE(emit_window_event(bus, "main", true, we::DragDrop{Drag{Drag::Kind::Drop, {"\xc3"}, {}}}));
  ASSERT_TRUE(emit_window_created(bus, "main"));
  EXPECT_EQ(heard, (std::vector<std::string>{R"({"paths":["/p"],"position":{"x":1.0,"y":2.0}})",
                                             R"({"paths":["/q"],"position":{"x":1.0,"y":2.0}})",
                                             R"({"label":"main"})"}));
}

}  // namespace
}  // namespace kestu
