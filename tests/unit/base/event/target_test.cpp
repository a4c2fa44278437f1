/*
 * Checks which listeners an emission reaches, how a target turns into JSON and back, and which
 * strings pass as event names. Most tests walk a table of inputs and expected results, built here,
 * and stream the failing case into the message. The target tests need only values, with no event
 * bus or page behind them. The last test takes the name rule through command arguments, where a
 * refused name gets a different text than from the direct check.
 */
#include <gtest/gtest.h>

#include "kestu/event/name.hpp"
#include "kestu/event/target.hpp"
#include "kestu/ipc/command_args.hpp"

namespace kestu {
namespace {

using Kind = EventTarget::Kind;
using nlohmann::json;

// Any and App get an empty label whatever the caller passes, so one loop can build all six kinds
// from the same label.
EventTarget make(Kind kind, const std::string& label) {
  return EventTarget{kind, kind == Kind::Any || kind == Kind::App ? std::string() : label};
}

// Every emission kind against every listener kind, all labelled "main" where they take a label.
TEST(EventTargetFilter, EveryKindAgainstEveryListenerKind) {
  // This order indexes both the rows and the columns of the table below, so a kind moved or added
  // here needs the same change in both directions there.
  const std::vector<Kind> kinds{Kind::Any, Kind::AnyLabel, Kind::App, Kind::Window, Kind::Webview,
                                Kind::WebviewWindow};
  // rows: emission kind; columns: listener kind in the order above.
  const std::vector<std::vector<bool>> expected{
      /* Any           */ {true, true, true, true, true, true},
      /* AnyLabel      */ {true, true, false, true, true, true},
      /* App           */ {true, false, true, false, false, false},
      /* Window        */ {true, true, false, true, false, false},
      /* Webview       */ {true, true, false, false, true, false},
      /* WebviewWindow */ {true, true, false, false, false, true},
  };
  for (std::size_t e = 0; e < kinds.size(); ++e) {
    for (std::size_t l = 0; l < kinds.size(); ++l) {
      // Both sides carry the label "main", so a false can only come from the kinds: Window to
      // Webview is expected[3][4], false, though the labels agree.
      EXPECT_EQ(target_reaches(make(kinds[e], "main"), make(kinds[l], "main")), expected[e][l])
          << event_target_kind_name(kinds[e]) << " -> " << event_target_kind_name(kinds[l]);
    }
  }
}

TEST(EventTargetFilter, LabelsMustMatch) {
  // Any and App are left out because they carry no label that could differ. Even pairs that reach
  // each other in the table above, such as AnyLabel to Window, must fail once the labels are
  // "main" and "other".
  for (Kind emission : {Kind::AnyLabel, Kind::Window, Kind::Webview, Kind::WebviewWindow}) {
    for (Kind listener : {Kind::AnyLabel, Kind::Window, Kind::Webview, Kind::WebviewWindow}) {
      EXPECT_FALSE(target_reaches(make(emission, "main"), make(listener, "other")))
          << event_target_kind_name(emission) << " -> " << event_target_kind_name(listener);
    }
  }
  // A listener on Any hears a labelled emission without having a label to match.
  EXPECT_TRUE(target_reaches(EventTarget::window("main"), EventTarget::any()));
}

TEST(EventTargetJson, RoundTripsEveryKind) {
  const std::vector<std::pair<EventTarget, json>> cases{
      {EventTarget::any(), json{{"kind", "Any"}}},
      {EventTarget::any_label("a"), json{{"kind", "AnyLabel"}, {"label", "a"}}},
      {EventTarget::app(), json{{"kind", "App"}}},
      {EventTarget::window("w"), json{{"kind", "Window"}, {"label", "w"}}},
      {EventTarget::webview("v"), json{{"kind", "Webview"}, {"label", "v"}}},
      {EventTarget::webview_window("x"), json{{"kind", "WebviewWindow"}, {"label", "x"}}},
  };
  for (const auto& [target, form] : cases) {
    EXPECT_EQ(event_target_to_json(target), form);
    // The decoding starts from the expected form, not from the encoder's output, so an error made
    // the same way in both directions still shows.
    auto back = event_target_from_json(form);
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(*back, target);
  }
  // Members a kind does not need are ignored.
  auto extra = event_target_from_json(json{{"kind", "App"}, {"label", "ignored"}, {"more", 1}});
  ASSERT_TRUE(extra);
  EXPECT_EQ(*extra, EventTarget::app());
}

TEST(EventTargetJson, RefusesMalformedForms) {
  // The kind is reported before the label, and a label of the wrong type gets another text than an
  // absent one.
  const std::vector<std::pair<json, std::string>> cases{
      {json("main"), "invalid type: string \"main\", expected internally tagged enum EventTarget"},
      {json::object(), "missing field `kind`"},
      {json{{"kind", "Tray"}},
       "unknown variant `Tray`, expected one of `Any`, `AnyLabel`, `App`, `Window`, `Webview`, `WebviewWindow`"},
      {json{{"kind", "Window"}}, "missing field `label`"},
      {json{{"kind", "Window"}, {"label", 5}}, "invalid type: integer `5`, expected a string"},
  };
  for (const auto& [form, message] : cases) {
    auto decoded = event_target_from_json(form);
    ASSERT_FALSE(decoded) << form;
    EXPECT_EQ(decoded.error(), message) << form;
  }
}

TEST(EventName, Rule) {
  const std::vector<std::pair<std::string, bool>> cases{
      {"kestu://resize", true}, {"", true},           {"a-b/c:d_e", true}, {"ereignis-größe", true},
      {"事件", true},           {"has space", false}, {"a.b", false},      {"a!", false},
      {"\xff", false},
  };
  // The empty name is valid, and letters outside ASCII count as alphanumeric, while a lone 0xff
  // byte, which is not UTF-8, is refused.
  for (const auto& [name, valid] : cases) EXPECT_EQ(is_event_name_valid(name), valid) << name;
}

TEST(EventName, ErrorTexts) {
  auto checked = check_event_name("a.b");
  ASSERT_FALSE(checked);
  EXPECT_EQ(checked.error().message(), "only alphanumeric, '-', '/', ':', '_' permitted for event names: \"a.b\"");

  // One body holds all three arguments, and each get below picks its own by key.
  const ipc::InvokeBody body(json{{"event", "bad name"}, {"other", 5}, {"good", "kestu://focus"}});
  const ipc::CommandArgs args("listen", body, "event");
  auto bad = args.get<EventName>("event");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().message(),
            "invalid args `event` for command `listen`: Event name must include only alphanumeric characters, "
            "`-`, `/`, `:` and `_`.");
  // The number 5 fails as a wrong type before the name rule can apply, so the text speaks of a
  // string and not of permitted characters.
  auto not_string = args.get<EventName>("other");
  ASSERT_FALSE(not_string);
  EXPECT_EQ(not_string.error().message(),
            "invalid args `other` for command `listen`: invalid type: integer `5`, expected a string");
  auto good = args.get<EventName>("good");
  ASSERT_TRUE(good);
  EXPECT_EQ(good->value, "kestu://focus");
}

}  // namespace
}  // namespace kestu
