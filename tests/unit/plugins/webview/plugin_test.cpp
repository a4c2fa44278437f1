// The web-view command set through the whole dispatch path: which web view a command
// addresses, how its value is decoded into the request the main thread receives, the answers
// of the queries, and the bookkeeping of closing and moving a web view.
#include <gtest/gtest.h>

#include <condition_variable>

#include "kestu/manager/app_manager.hpp"
#include "kestu/plugins/core_commands.hpp"
#include "kestu/event/target.hpp"
#include "kestu/dispatch/on_message.hpp"
#include "kestu/manager/window.hpp"
#include "support/dispatch_app.hpp"

namespace kestu {
namespace {

using nlohmann::json;
namespace vm = runtime::vm;

// The page address passed with every request that `call` makes.
constexpr const char* kPage = "kestu://localhost/index.html";

// Stands in for the main thread: records every web-view request, answers the queries, and
// carries out moves as told (running the move's bookkeeping as the main thread would).
class WebviewRequests final : public runtime::RuntimeContext {
 public:
  // A request paired with the id of the web view it was addressed to, in order of arrival.
  struct Seen {
    runtime::WebviewId webview;
    runtime::WebviewMessage request;
  };

  runtime::Result<> post(runtime::Message message) override {
    // Refusal comes before recording, so a refused request never shows up in `count()` or
    // `seen()`.
    if (refuse_posts) return runtime::fail(runtime::ErrorKind::EventLoopClosed);
    record(std::move(message));
    return {};
  }
  [[nodiscard]] bool webview_runtime_installed() const override { return true; }

  // Hands out copies made under the lock, so a test can inspect the list without holding the mutex
  // while later requests are added.
  std::vector<Seen> seen() {
    std::lock_guard lock(mutex_);
    std::vector<Seen> out;
    for (auto& s : seen_) out.push_back({s.webview, copyable(s.request)});
    return out;
  }
  std::size_t count() {
    std::lock_guard lock(mutex_);
    return seen_.size();
  }

  // Atomic because the test sets these switches while commands may be handled on another thread.
  std::atomic<bool> refuse_posts = false;
  // The answer a move gets; success runs its bookkeeping first.
  std::atomic<bool> move_fails = false;

 protected:
  // Takes the same path as `post` but without the refusal check: `refuse_posts` affects posted
  // messages alone.
  void handle_user_message(runtime::Message message) override { record(std::move(message)); }

 private:
  // Replies cannot be copied; what the tests compare of a request (its kind for moves, only
  // the addressed web view for the rest) survives this.
  static runtime::WebviewMessage copyable(const runtime::WebviewMessage& request) {
    return std::visit(
        [](const auto& r) -> runtime::WebviewMessage {
          using R = std::decay_t<decltype(r)>;
          // A copyable request, such as a close or a set-size, comes through whole. A query that
          // carries a reply comes out as Print, so a Print in the list does not prove that
          // printing was requested.
          if constexpr (std::is_copy_constructible_v<R>) return r;
          else if constexpr (std::is_same_v<R, vm::Reparent>) return vm::Reparent{r.window_id, {}, {}};
          else return vm::Print{};
        },
        request);
  }

  // Takes the message by value because answering uses up the reply inside it and the rest is then
  // moved into the list.
  void record(runtime::Message message) {
    auto* webview = std::get_if<runtime::msg::Webview>(&message);
    // Messages for windows or the application are dropped, so `count()` counts web-view requests
    // and nothing else.
    if (!webview) return;
    // The mutex is not held while replies go out and a move's bookkeeping runs. It is not
    // recursive, so code called from here that asked for `seen()` or `count()` would otherwise
    // block for good.
    std::visit(
        [this](auto& r) {
          using R = std::decay_t<decltype(r)>;
          if constexpr (std::is_same_v<R, vm::Position>) {
            // A fixed answer that QueriesAnswerInTheirKeyOrder expects back; the negative x also
            // shows that the sign survives the trip.
            r.reply.send(runtime::PhysicalPosition<std::int32_t>{-3, 7});
          } else if constexpr (std::is_same_v<R, vm::Size>) {
            r.reply.send(runtime::PhysicalSize<std::uint32_t>{640, 480});
          } else if constexpr (std::is_same_v<R, vm::ClearAllBrowsingData>) {
            r.reply.send(runtime::Result<>{});
          } else if constexpr (std::is_same_v<R, vm::Reparent>) {
            if (move_fails) {
              // The failing branch answers without calling `moved`, so the window label must still
              // be the old one when the command returns.
              r.reply.send(runtime::fail(runtime::ErrorKind::WindowNotFound));
            } else {
              // Bookkeeping runs before the answer, so a caller that has its answer already sees
              // the new window. The callback may be empty, hence the check.
              if (r.moved) r.moved();
              r.reply.send(runtime::Result<>{});
            }
          }
        },
        webview->request);
    std::lock_guard lock(mutex_);
    // Done last, because the replies above are read out of `webview->request`, which is emptied
    // here.
    seen_.push_back({webview->webview_id, std::move(webview->request)});
  }

  std::mutex mutex_;
  std::vector<Seen> seen_;
};

// Names without the plugin prefix. Commands that the build does not offer are listed too, so their
// refusals in WhatThisBuildDoesNotOffer are not caused by a missing entry in the table.
constexpr const char* kCommands[] = {
    "get_all_webviews", "create_webview", "create_webview_window", "webview_position", "webview_size",
    "set_webview_size", "set_webview_position", "set_webview_focus", "set_webview_auto_resize", "set_webview_zoom",
    "set_webview_background_color", "webview_show", "webview_hide", "webview_close", "print",
    "clear_all_browsing_data", "reparent", "internal_toggle_devtools"};

ResolvedTable webview_table() {
  ResolvedTable t;
  for (const char* c : kCommands) {
    // Keys have the form `plugin:webview|print`, with the same prefix that `call` puts before a
    // command. The grant names "main", the web view every call comes from; "other" is merely
    // addressed through the `label` argument.
    t.allowed_commands[std::string("plugin:webview|") + c].push_back(
        std::move(*ResolvedCommand::make(ExecutionContext::local(), {"main"}, {})));
  }
  return t;
}

struct WebviewPlugin : ::testing::Test {
  // Runs after all members are built, so the manager, the recorder and both web views can be used
  // here.
  WebviewPlugin() {
    app.manager->plugins.register_plugin(commands::webview_plugin());
    // The calling web view is 0 in window 0; "other" is web view 1 in the plain window "holder".
    app.manager->webviews.insert(main);
    app.manager->webviews.insert(other);
    // Only "main" gets the final `true`. The reparent test depends on the difference: "main" is
    // refused there as a WebviewWindow, while a view may leave "holder" and enter "bare".
    app.manager->windows.insert(Window("main", runtime::DesktopWindowDispatcher(0, recorder), handle, true));
    app.manager->windows.insert(Window("holder", runtime::DesktopWindowDispatcher(1, recorder), handle));
    app.manager->windows.insert(Window("bare", runtime::DesktopWindowDispatcher(2, recorder), handle));
  }
  ~WebviewPlugin() override {
    // A registered window holds the application, as a real one does until it is destroyed.
    for (const char* label : {"main", "holder", "bare"}) (void)app.manager->windows.remove(label);
    // The plugins are dropped while the manager and the recorder still exist, under the mutex that
    // belongs to the list.
    std::lock_guard lock(app.manager->plugins_mutex);
    app.manager->plugins.plugins().clear();
  }

  // Sends one command from the page of `main` through `on_message` and blocks until its answer
  // arrives. The callback refers to locals of this function, so returning before it has run would
  // leave it with dangling references. A command that never answers hangs the test.
  ipc::InvokeResponse call(const std::string& command, json args = json::object()) {
    std::mutex m;
    std::condition_variable cv;
    std::optional<ipc::InvokeResponse> answer;
    on_message(handle, main, testing::request("plugin:webview|" + command, std::move(args), kPage),
               [&](ipc::InvokeResponse r) {
                 std::lock_guard lock(m);
                 answer = std::move(r);
                 // Notifies while still holding the lock. The waiter cannot return, and so destroy
                 // `cv` and `m`, before this call is over.
                 cv.notify_all();
               });
    std::unique_lock lock(m);
    // The predicate covers an answer that came before the wait began, as when `on_message` answers
    // on this thread, and also spurious wake-ups.
    cv.wait(lock, [&] { return answer.has_value(); });
    return std::move(*answer);
  }
  // Returns the answer as JSON text, so a command without a value gives "null". On an error it
  // records a failure and returns a marker, which lets the caller's comparison fail as well
  // instead of throwing.
  std::string ok_text(const std::string& command, json args = json::object()) {
    auto r = call(command, std::move(args));
    EXPECT_TRUE(r.is_ok()) << command << ": " << (r.is_ok() ? "" : r.error().dump());
    return r.is_ok() ? r.body().json_text() : "<error>";
  }
  std::string error(const std::string& command, json args = json::object()) {
    auto r = call(command, std::move(args));
    EXPECT_FALSE(r.is_ok()) << command;
    // The error must be a JSON string; `get` throws on another type, which fails the test.
    return r.is_ok() ? "<ok>" : r.error().get<std::string>();
  }

  // Members are built in the order written: `handle` needs `app` and `recorder`, and the web views
  // need `recorder`. Reordering them would read members that are not built yet.
  testing::DispatchApp app{webview_table()};
  std::shared_ptr<WebviewRequests> recorder = std::make_shared<WebviewRequests>();
  // A handle to the same manager as `app` but with the recorder as its runtime, so what the
  // commands send can be inspected.
  AppHandle handle{app.manager, runtime::DesktopRuntimeHandle(recorder)};
  Webview main{"main", "main", runtime::DesktopWebviewDispatcher(0, 0, recorder)};
  // The registry is filled from this object, and the test keeps its own handle to it. The reparent
  // test reads the window through both to see that they agree.
  Webview other{"other", "holder", runtime::DesktopWebviewDispatcher(1, 1, recorder)};
};

// Absent, null and empty labels mean the calling web view; a label names a registered one.
TEST_F(WebviewPlugin, AddressesTheCallerOrTheLabelledWebview) {
  // Commands that need no argument besides the optional label, so each can be sent with every
  // label form below.
  const char* requests[] = {"set_webview_focus", "webview_show", "webview_hide", "print", "clear_all_browsing_data"};
  struct Target {
    std::optional<json> label;  // absent when empty
    runtime::WebviewId expected;
  } targets[] = {{std::nullopt, 0}, {json(nullptr), 0}, {json(""), 0}, {json("other"), 1}, {json("main"), 0}};
  for (const char* command : requests) {
    for (const auto& t : targets) {
      // Counted anew for each call, so the check below proves that exactly one request was sent,
      // neither none nor two.
      const std::size_t before = recorder->count();
      json args = json::object();
      if (t.label) args["label"] = *t.label;
      EXPECT_EQ(ok_text(command, args), "null") << command << " " << args.dump();
      auto seen = recorder->seen();
      ASSERT_EQ(seen.size(), before + 1) << command << " " << args.dump();
      EXPECT_EQ(seen.back().webview, t.expected) << command << " " << args.dump();
    }
    // An unknown label is an error and does not fall back to the caller.
    EXPECT_EQ(error(command, {{"label", "nobody"}}), "webview not found") << command;
  }
  EXPECT_EQ(error("webview_size", {{"label", "nobody"}}), "webview not found");
  // The other arguments are valid here (a numeric zoom, a registered window), so the unknown label
  // is the one thing left to complain about.
  EXPECT_EQ(error("set_webview_zoom", {{"label", "nobody"}, {"value", 2}}), "webview not found");
  EXPECT_EQ(error("reparent", {{"label", "nobody"}, {"window", "bare"}}), "webview not found");
  EXPECT_EQ(error("webview_close", {{"label", "nobody"}}), "webview not found");
}

TEST_F(WebviewPlugin, DecodesValuesIntoTheRequests) {
  using runtime::Color;
  using runtime::LogicalPosition;
  using runtime::LogicalSize;
  using runtime::PhysicalPosition;
  using runtime::PhysicalSize;
  // One value as the page sends it and the request it must turn into. Sizes and positions are
  // tagged with their unit and take a map or an array. A zoom may be an integer. For colours,
  // "#ff000080" has alpha 0x80 = 128, three numbers get alpha 255, and null clears the colour.
  struct Case {
    const char* command;
    json value;
    runtime::WebviewMessage expected;
  } cases[] = {
      {"set_webview_size", {{"Logical", {{"width", 300.5}, {"height", 200}}}},
       vm::SetSize{runtime::Size{LogicalSize{300.5, 200}}}},
      {"set_webview_size", {{"Physical", {640, 480}}}, vm::SetSize{runtime::Size{PhysicalSize<std::uint32_t>{640, 480}}}},
      {"set_webview_position", {{"Physical", {{"x", -4}, {"y", 9}}}},
       vm::SetPosition{runtime::Position{PhysicalPosition<std::int32_t>{-4, 9}}}},
      {"set_webview_position", {{"Logical", {1.5, 2}}}, vm::SetPosition{runtime::Position{LogicalPosition{1.5, 2}}}},
      {"set_webview_auto_resize", true, vm::SetAutoResize{true}},
      {"set_webview_zoom", 1.25, vm::SetZoom{1.25}},
      {"set_webview_zoom", 3, vm::SetZoom{3}},
      {"set_webview_background_color", "#ff000080", vm::SetBackgroundColor{Color{255, 0, 0, 128}}},
      {"set_webview_background_color", json::array({1, 2, 3}), vm::SetBackgroundColor{Color{1, 2, 3, 255}}},
      {"set_webview_background_color", nullptr, vm::SetBackgroundColor{std::nullopt}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ok_text(c.command, {{"value", c.value}}), "null") << c.command << " " << c.value.dump();
    // Kept in a local because `seen` refers to its last element.
    const auto all = recorder->seen();
    const auto& seen = all.back();
    EXPECT_EQ(seen.webview, 0u);
    // The type of the expected request decides what is compared: first the kind of the recorded
    // request, then the one field that kind carries. A new kind in the table needs its own branch
    // here, or its value goes unchecked.
    std::visit(
        [&](const auto& expected) {
          using R = std::decay_t<decltype(expected)>;
          const auto* got = std::get_if<R>(&seen.request);
          // Fatal inside the lambda, so it leaves the lambda before `got` is dereferenced as null,
          // and the loop goes on with the next case.
          ASSERT_TRUE(got) << c.command << " " << c.value.dump();
          if constexpr (std::is_same_v<R, vm::SetSize>) {
            EXPECT_EQ(got->size, expected.size) << c.command;
          }
          if constexpr (std::is_same_v<R, vm::SetPosition>) {
            EXPECT_EQ(got->position, expected.position) << c.command;
          }
          if constexpr (std::is_same_v<R, vm::SetAutoResize>) {
            EXPECT_EQ(got->value, expected.value) << c.command;
          }
          if constexpr (std::is_same_v<R, vm::SetZoom>) {
            EXPECT_EQ(got->scale, expected.scale) << c.command;
          }
          if constexpr (std::is_same_v<R, vm::SetBackgroundColor>) {
            EXPECT_EQ(got->color, expected.color) << c.command;
          }
        },
        c.expected);
  }
}

TEST_F(WebviewPlugin, RefusesBadValuesBeforeAnythingIsSent) {
  // `starts_with` is a prefix of the error: command and argument name are fixed, and the decoder's
  // own reason may follow. A missing key and a badly shaped value both give "invalid args",
  // differing in that reason.
  struct Case {
    const char* command;
    json args;
    const char* starts_with;
  } cases[] = {
      {"set_webview_size", json::object(),
       "invalid args `value` for command `set_webview_size`: command set_webview_size missing required key value"},
      {"set_webview_size", {{"value", {{"Inches", {1, 2}}}}}, "invalid args `value` for command `set_webview_size`: "},
      {"set_webview_position", {{"value", "here"}}, "invalid args `value` for command `set_webview_position`: "},
      {"set_webview_zoom", {{"value", "2x"}}, "invalid args `value` for command `set_webview_zoom`: "},
      {"set_webview_auto_resize", {{"value", 1}}, "invalid args `value` for command `set_webview_auto_resize`: "},
      {"set_webview_background_color", {{"value", "#12345"}},
       "invalid args `value` for command `set_webview_background_color`: Invalid hex color length"},
      {"set_webview_focus", {{"label", 5}}, "invalid args `label` for command `set_webview_focus`: "},
      {"reparent", json::object(), "invalid args `window` for command `reparent`: command reparent missing required key window"},
      {"create_webview_window", json::object(),
       "invalid args `options` for command `create_webview_window`: command create_webview_window missing required key options"},
      {"create_webview_window", {{"options", {{"width", "wide"}}}}, "invalid args `options` for command `create_webview_window`: "},
  };
  for (const auto& c : cases) {
    const std::string e = error(c.command, c.args);
    EXPECT_TRUE(e.starts_with(c.starts_with)) << c.command << " " << c.args.dump() << ": " << e;
  }
  // Checked once for the whole table: not one of the refused calls may have sent a request.
  EXPECT_EQ(recorder->count(), 0u);
}

TEST_F(WebviewPlugin, QueriesAnswerInTheirKeyOrder) {
  // Compared as text, since parsed JSON would hide the order. nlohmann's default object sorts its
  // keys, which would put `label` before `windowLabel` and `height` before `width`.
  EXPECT_EQ(ok_text("get_all_webviews"),
            R"([{"windowLabel":"main","label":"main"},{"windowLabel":"holder","label":"other"}])");
  EXPECT_EQ(ok_text("webview_position"), R"({"x":-3,"y":7})");
  EXPECT_EQ(ok_text("webview_size", {{"label", "other"}}), R"({"width":640,"height":480})");
  // The labelled size query went to web view 1, not to the caller.
  EXPECT_EQ(recorder->seen().back().webview, 1u);
}

TEST_F(WebviewPlugin, WhatThisBuildDoesNotOffer) {
  // Refused whatever it is given, valid arguments too, and nothing is asked of the main thread.
  for (json args : {json::object(), json{{"windowLabel", "main"}, {"options", {{"label", "child"}, {"url", "x.html"}}}}})
    EXPECT_EQ(error("create_webview", args), "This feature requires the `unstable` build flag of Kestu.");
  // Listed in the table and still answered as an unknown command.
  EXPECT_EQ(error("internal_toggle_devtools"), "Command internal_toggle_devtools not found");
  EXPECT_EQ(recorder->count(), 0u);
}

// A close that cannot be sent leaves the web view registered: it is still there and working.
// One that goes takes the page's listener records with it.
TEST_F(WebviewPlugin, CloseKeepsTheRegistryInStepWithTheMainThread) {
  auto& bus = app.manager->listeners;
  // An endpoint for the page in "other" whose script sink accepts everything, so listening
  // succeeds without a real page.
  const PageEndpoint page{"other", [](PageScript) -> Result<> { return {}; }};
  // The page "other" owns this listener, but its target is the window "holder". Closing the page
  // must remove it although the window itself stays.
  ASSERT_TRUE(bus.listen_js(page, {}, "kestu://close-requested", EventTarget::window("holder"), 1));
  recorder->refuse_posts = true;
  // The post is refused, so the command fails, and the next two checks show that neither the
  // registry nor the listener was touched.
  EXPECT_EQ(error("webview_close", {{"label", "other"}}), "runtime error: the event loop has been closed");
  EXPECT_TRUE(app.manager->webviews.contains("other"));
  EXPECT_TRUE(bus.has_js_listener_for_window("kestu://close-requested", "holder"));
  recorder->refuse_posts = false;
  EXPECT_EQ(ok_text("webview_close", {{"label", "other"}}), "null");
  EXPECT_FALSE(app.manager->webviews.contains("other"));
  EXPECT_FALSE(bus.has_js_listener_for_window("kestu://close-requested", "holder"));
  // One request, not two: the refused close was turned away before it was recorded.
  ASSERT_EQ(recorder->count(), 1u);
  EXPECT_TRUE(std::holds_alternative<vm::Close>(recorder->seen().back().request));
}

TEST_F(WebviewPlugin, ReparentRefusesWebviewWindowsAndMovesTheLabelOnlyWithTheView) {
  // The main web view came with its window; nothing may take it or be put into that window.
  EXPECT_EQ(error("reparent", {{"window", "bare"}}), "cannot reparent when using a WebviewWindow");
  // Here the moving view is allowed and the target is the problem: "main" already has the web view
  // it came with.
  EXPECT_EQ(error("reparent", {{"label", "other"}, {"window", "main"}}), "cannot reparent when using a WebviewWindow");
  EXPECT_EQ(error("reparent", {{"label", "other"}, {"window", "gone"}}), "window not found");
  // All three refusals are decided before the main thread is asked.
  EXPECT_EQ(recorder->count(), 0u);

  // A move the main thread could not make: the label stays with the window that has the view.
  recorder->move_fails = true;
  // The prefix "runtime error: " shows that this failure came back from the move itself, unlike
  // the plain "window not found" for an unregistered target above.
  EXPECT_EQ(error("reparent", {{"label", "other"}, {"window", "bare"}}), "runtime error: window not found");
  EXPECT_EQ(other.window_label(), "holder");
  // The label and the dispatcher's window id have to change together; after a failed move both
  // still point at "holder", id 1.
  EXPECT_EQ(other.dispatcher().window_id(), 1u);

  recorder->move_fails = false;
  EXPECT_EQ(ok_text("reparent", {{"label", "other"}, {"window", "bare"}}), "null");
  // Every copy of the handle sees the move.
  EXPECT_EQ(other.window_label(), "bare");
  EXPECT_EQ(app.manager->webviews.get("other")->window_label(), "bare");
  // 2 is the id that "bare" was given in the fixture, so later requests through this handle carry
  // the new window.
  EXPECT_EQ(other.dispatcher().window_id(), 2u);
  EXPECT_EQ(ok_text("get_all_webviews"),
            R"([{"windowLabel":"main","label":"main"},{"windowLabel":"bare","label":"other"}])");
}

}  // namespace
}  // namespace kestu
