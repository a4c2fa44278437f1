// The app command set through the whole dispatch path: access check, routing to the plugin,
// argument decoding and the answer the page receives.
#include <gtest/gtest.h>

#include <condition_variable>

#include "kestu/process/bundle_type.hpp"
#include "kestu/process/version.hpp"
#include "kestu/plugins/core_commands.hpp"
#include "kestu/dispatch/on_message.hpp"
#include "kestu/image/commands.hpp"
#include "support/dispatch_app.hpp"

namespace {

using kestu::ExecutionContext;
using kestu::ResolvedCommand;
using kestu::testing::Answers;
using kestu::testing::request;
using nlohmann::json;

// Sends the app plugin's commands through on_message as a page would and compares the answers with
// tables of expected values. The fixture builds an app with fixed package data and an icon, and
// puts one ThemeRecorder behind both the handle and the web view, so theme requests can be read
// back. Its call helper turns the answer callback into a blocking call, and ok and error unwrap
// the result. Commands may answer from another thread, which is why both the helper and the
// recorder use a lock and a condition variable. The case without an icon builds its own app.
constexpr const char* kPage = "kestu://localhost/index.html";

// Records the application-wide theme requests that reach the main-thread queue.
class ThemeRecorder final : public kestu::runtime::RuntimeContext {
 public:
  // Both ways into the queue end in record, so a theme request is noted whether it is posted or
  // handed over as a user message.
  kestu::runtime::Result<> post(kestu::runtime::Message message) override {
    record(message);
    return {};
  }
  [[nodiscard]] bool webview_runtime_installed() const override { return true; }
  // Blocks until `count` requests have arrived (the command answers from a worker).
  std::vector<std::optional<kestu::runtime::Theme>> wait_for(std::size_t count) {
    std::unique_lock lock(mutex_);
    // The predicate is tested before any waiting, so earlier arrivals count and a count of 0
    // returns at once. There is no time limit: asking for more requests than were sent blocks
    // forever.
    arrived_.wait(lock, [&] { return themes_.size() >= count; });
    return themes_;
  }

 protected:
  void handle_user_message(kestu::runtime::Message message) override { record(message); }

 private:
  // The theme sits two variants deep, and every other message is dropped here, so wait_for counts
  // theme requests only. An empty theme is still recorded as an entry.
  void record(const kestu::runtime::Message& message) {
    const auto* target = std::get_if<kestu::runtime::msg::EventLoopWindowTarget>(&message);
    if (!target) return;
    const auto* set = std::get_if<kestu::runtime::target_msg::SetTheme>(&target->request);
    if (!set) return;
    std::lock_guard lock(mutex_);
    themes_.push_back(set->theme);
    arrived_.notify_all();
  }
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<std::optional<kestu::runtime::Theme>> themes_;
};

// The two listener commands are listed although the plugin does not answer them. Being allowed,
// they get past the access check, so the refusal tested below is "not found" rather than a denial.
constexpr const char* kCommands[] = {
    "name", "version", "kestu_version", "identifier", "bundle_type", "app_show", "app_hide",
    "default_window_icon", "supports_multiple_windows", "set_app_theme", "set_dock_visibility",
    "fetch_data_store_identifiers", "remove_data_store", "register_listener", "remove_listener"};

// Allows each command for local pages in "main", under its full name, such as
// "plugin:app|version". A command missing from the list above would be stopped by the access check
// before reaching the plugin.
kestu::ResolvedTable app_table() {
  kestu::ResolvedTable t;
  for (const char* c : kCommands) {
    t.allowed_commands[std::string("plugin:app|") + c].push_back(
        std::move(*ResolvedCommand::make(ExecutionContext::local(), {"main"}, {})));
  }
  return t;
}

// 3 by 2 pixels at 4 bytes each make 24 bytes. The values 0 to 23 are all different, so a
// shortened or reordered copy cannot compare equal.
kestu::runtime::Icon icon() {
  kestu::runtime::Icon i;
  i.width = 3;
  i.height = 2;
  for (std::uint8_t b = 0; b < 24; ++b) i.rgba.push_back(b);
  return i;
}

struct AppPlugin : testing::Test {
  AppPlugin()
      : app(app_table(), [](kestu::Context& c) {
          // The version carries a pre-release and a build part, so the version command has to
          // return the whole text to match.
          c.package_info = *kestu::make_package_info("Tovra", "1.20.3-beta.2+build.7", "", "", "tovra");
          c.config.identifier = "com.quenfo.tovra";
          c.default_window_icon = icon();
        }) {
    app.manager->plugins.register_plugin(kestu::commands::app_plugin());
  }
  // This body runs before the members are destroyed, so the plugins go while the manager, handle
  // and recorder still exist. The lock is released at its end, before the manager that holds the
  // mutex can go.
  ~AppPlugin() override {
    std::lock_guard lock(app.manager->plugins_mutex);
    app.manager->plugins.plugins().clear();
  }

  // The one answer to `command` from the page of `webview`, waiting for a task's answer.
  kestu::ipc::InvokeResponse call(const std::string& command, json args = json::object()) {
    std::mutex m;
    std::condition_variable cv;
    std::optional<kestu::ipc::InvokeResponse> answer;
    kestu::on_message(handle, webview, request("plugin:app|" + command, std::move(args), kPage),
                      [&](kestu::ipc::InvokeResponse r) {
                        // Notified under the lock: once the waiter sees the answer it returns,
                        // and the condition variable on its stack goes with it.
                        std::lock_guard lock(m);
                        answer = std::move(r);
                        cv.notify_all();
                      });
    // The lock is taken only after on_message returns. A command that answers inside the call
    // locks m on this same thread, and a std::mutex must not be locked twice by one thread.
    std::unique_lock lock(m);
    // The predicate also covers an answer that arrived before the wait began, whose notification
    // would otherwise be missed.
    cv.wait(lock, [&] { return answer.has_value(); });
    return std::move(*answer);
  }
  // A failed command is reported without ending the test, and the marker returned instead of a
  // body makes the caller's comparison fail as well.
  json ok(const std::string& command, json args = json::object()) {
    auto r = call(command, std::move(args));
    EXPECT_TRUE(r.is_ok()) << command << ": " << (r.is_ok() ? "" : r.error().dump());
    return r.is_ok() ? json::parse(r.body().json_text()) : json("<error>");
  }
  // The mirror of ok: an unexpected success yields a marker, so the error value is read only when
  // there is one.
  json error(const std::string& command, json args = json::object()) {
    auto r = call(command, std::move(args));
    EXPECT_FALSE(r.is_ok()) << command;
    return r.is_ok() ? json("<ok>") : r.error();
  }

  // Members are initialised in this order. handle reads app.manager and recorder, and webview
  // reads recorder, so moving either of them up would use members that are not built yet.
  kestu::testing::DispatchApp app;
  std::shared_ptr<ThemeRecorder> recorder = std::make_shared<ThemeRecorder>();
  kestu::AppHandle handle{app.manager, kestu::runtime::DesktopRuntimeHandle(recorder)};
  kestu::Webview webview{"main", "main", kestu::runtime::DesktopWebviewDispatcher(0, 0, recorder)};
};

TEST_F(AppPlugin, AnswersEveryCommandOfTheSet) {
  struct Case {
    const char* command;
    json args;
    json answer;
  };
  // Commands with nothing to return answer null. The uuid is an array of 16 numbers, and 255 is
  // the largest that fits a byte; the refusals in the next test use 15 numbers, then 256. The
  // theme may be a text, null or left out.
  const Case cases[] = {
      {"name", json::object(), "Tovra"},
      {"version", json::object(), "1.20.3-beta.2+build.7"},
      {"kestu_version", json::object(), std::string(kestu::kKestuVersion)},
      {"identifier", json::object(), "com.quenfo.tovra"},
      // The program's own marker, as built: the distributed program says AppImage.
      {"bundle_type", json::object(), "appimage"},
      {"app_show", json::object(), nullptr},
      {"app_hide", json::object(), nullptr},
      {"supports_multiple_windows", json::object(), true},
      {"set_dock_visibility", {{"visible", false}}, nullptr},
      {"fetch_data_store_identifiers", json::object(), json::array()},
      {"remove_data_store", {{"uuid", json(std::vector<int>(16, 255))}}, nullptr},
      {"set_app_theme", {{"theme", "Dark"}}, nullptr},
      {"set_app_theme", {{"theme", nullptr}}, nullptr},
      {"set_app_theme", json::object(), nullptr},
  };
  for (const auto& c : cases) EXPECT_EQ(ok(c.command, c.args), c.answer) << c.command << " " << c.args.dump();
}

TEST_F(AppPlugin, RefusesWhatItDoesNotAnswerAndBadArguments) {
  struct Case {
    const char* command;
    json args;
    const char* starts_with;
  };
  // Some entries give the full message, while others stop after the argument and command names,
  // leaving the decoder's own wording open.
  const Case cases[] = {
      {"register_listener", {{"event", "back-button"}}, "Command register_listener not found"},
      {"remove_listener", {{"event", "back-button"}}, "Command remove_listener not found"},
      {"set_dock_visibility", json::object(),
       "invalid args `visible` for command `set_dock_visibility`: command set_dock_visibility missing required key visible"},
      {"set_dock_visibility", {{"visible", "yes"}}, "invalid args `visible` for command `set_dock_visibility`: "},
      {"set_app_theme", {{"theme", 1}}, "invalid args `theme` for command `set_app_theme`: "},
      {"remove_data_store", {{"uuid", json(std::vector<int>(15, 0))}},
       "invalid args `uuid` for command `remove_data_store`: invalid length 15"},
      {"remove_data_store", {{"uuid", json(std::vector<int>(16, 256))}}, "invalid args `uuid` for command `remove_data_store`: "},
      {"remove_data_store", {{"uuid", "0123456789abcdef"}}, "invalid args `uuid` for command `remove_data_store`: "},
  };
  for (const auto& c : cases) {
    const json e = error(c.command, c.args);
    ASSERT_TRUE(e.is_string()) << c.command;
    EXPECT_TRUE(e.get<std::string>().starts_with(c.starts_with)) << c.command << ": " << e.get<std::string>();
  }
  // Every call above has been answered, and the numeric theme was refused during decoding, so no
  // theme request may have been queued. A count of 0 reads the list without waiting.
  EXPECT_TRUE(recorder->wait_for(0).empty());
}

// Dark forces dark, null and an absent theme follow the desktop, any other text is light.
TEST_F(AppPlugin, ThemeRequestsReachTheMainThreadQueue) {
  using kestu::runtime::Theme;
  // "DARK" counts as dark, so case is ignored, while an unknown word such as "sepia" ends up light
  // instead of being refused.
  for (json theme : {json("Dark"), json(nullptr), json("light"), json("DARK"), json("sepia")}) {
    EXPECT_EQ(ok("set_app_theme", {{"theme", theme}}), nullptr);
  }
  const std::vector<std::optional<Theme>> expected{Theme::Dark, std::nullopt, Theme::Light, Theme::Dark,
                                                   Theme::Light};
  EXPECT_EQ(recorder->wait_for(expected.size()), expected);
}

TEST_F(AppPlugin, DefaultWindowIconIsANewOwnedCopyEachTime) {
  const json first = ok("default_window_icon");
  const json second = ok("default_window_icon");
  ASSERT_TRUE(first.is_number_unsigned() && second.is_number_unsigned()) << first << " " << second;
  // The answer is a resource id, not the pixels, and every call adds another resource to the web
  // view's table.
  EXPECT_NE(first, second);
  const auto expected = icon();
  for (const json& rid : {first, second}) {
    auto image = webview.resources().get<kestu::Image>(rid.get<kestu::ResourceId>());
    ASSERT_TRUE(image);
    EXPECT_TRUE((*image)->is_owned());
    EXPECT_EQ(kestu::image_plugin::size(webview.resources(), rid.get<kestu::ResourceId>()),
              (kestu::image_plugin::ImageSize{3, 2}));
    EXPECT_EQ(kestu::image_plugin::rgba(webview.resources(), rid.get<kestu::ResourceId>()), expected.rgba);
  }
  // Each resource owns its pixels: closing one leaves the other whole.
  ASSERT_TRUE(webview.resources().close(first.get<kestu::ResourceId>()));
  EXPECT_EQ(kestu::image_plugin::rgba(webview.resources(), second.get<kestu::ResourceId>()), expected.rgba);
}

// The fixture always sets an icon, so this test builds the app without one. The answer is read
// right after on_message without waiting, so it relies on the command answering inside the call.
TEST(AppPluginWithoutIcon, DefaultWindowIconIsNull) {
  kestu::testing::DispatchApp app(app_table());
  app.manager->plugins.register_plugin(kestu::commands::app_plugin());
  Answers answers;
  kestu::on_message(app.app(), app.webview(), request("plugin:app|default_window_icon", json::object(), kPage),
                    answers.responder());
  EXPECT_EQ(answers.only_ok_text(), "null");
  // The guard is declared after app, so it unlocks before app and its mutex are destroyed.
  std::lock_guard lock(app.manager->plugins_mutex);
  app.manager->plugins.plugins().clear();
}

}  // namespace
