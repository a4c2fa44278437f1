// Delivering run events: registries follow destroyed windows, then menu listeners, plugins in
// store order, and the application callback last.
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "support/app_handle.hpp"
#include "kestu/plugins/plugin_builder.hpp"
#include "kestu/manager/app_manager.hpp"
#include "kestu/event/target.hpp"
#include "kestu/app/app.hpp"
#include "kestu/manager/window_builder.hpp"

namespace kestu {
namespace {

using Log = std::vector<std::string>;

// The log is captured by reference and must be alive for every event the plugin receives, while
// the name is copied into the hook. Each event adds one entry, so "first" told of Ready logs
// "first:Ready".
std::unique_ptr<Plugin> logging_plugin(const std::string& name, Log& log) {
  auto plugin = PluginBuilder(name)
                    .on_event([&log, name](const AppHandle&, const RunEvent& e) {
                      log.push_back(name + ":" + run_event_name(e));
                    })
                    .try_build();
  return std::move(*plugin);
}

class LifecycleTest : public ::testing::Test {
 protected:
  // Goes through the real builder, so the window is registered and the window-ready hooks run
  // before this returns. That holds on the test's own thread; a build from another thread has to
  // wait for the queue to be drained.
  Window open(const std::string& label) {
    auto window = WindowBuilder(app.handle, label).build();
    EXPECT_TRUE(window) << window.error().message();
    return *window;
  }
  // A web view in the window, registered the way attaching one does.
  void add_webview(const Window& window, const std::string& label) {
    // Inserted straight into the registry. The webview is tied to its window twice: by the
    // window's label and by the window id inside the dispatcher, next to a freshly drawn webview
    // id.
    app.manager->webviews.insert(Webview(
        label, window.label(),
        runtime::DesktopWebviewDispatcher(window.dispatcher().window_id(), app.runtime->next_webview_id(),
                                          app.runtime)));
  }
  // Only the event is made; no native window is closed. A test hands it to on_event_loop_event
  // itself and so decides when the registries hear of the destruction.
  static RunEvent destroyed(std::string label) {
    return run_event::WindowEvent{std::move(label), runtime::window_event::Destroyed{}};
  }

  // The framework constructs a new fixture for each test, so registries, plugins and listeners
  // start afresh and labels such as "main" can be reused.
  testing::TestApp app;
};

TEST_F(LifecycleTest, DestroyedWindowLeavesTheRegistriesWithItsWebviews) {
  const Window main = open("main");
  const Window other = open("other");
  // One webview shares its window's label and one does not, so a cleanup that compared webview
  // labels with "main" would leave "main-extra" behind. The webview of the other window must
  // survive.
  add_webview(main, "main");
  add_webview(main, "main-extra");
  add_webview(other, "other");
  ASSERT_TRUE(app.manager->windows.contains("main"));
  // Each page listens for its window's close requests.
  auto& bus = app.manager->listeners;
  // The first element is spelled as a std::pair because the list's element type is deduced from
  // it; the bare braces after it give no type of their own.
  for (const auto& [webview, window] : {std::pair{"main", "main"}, {"main-extra", "main"}, {"other", "other"}}) {
    const PageEndpoint page{webview, [](PageScript) -> Result<> { return {}; }};
    ASSERT_TRUE(bus.listen_js(page, {}, "kestu://close-requested", EventTarget::window(window), 1));
  }

  // A null callback means that no application callback is told; the registries are still updated.
  on_event_loop_event(app.handle, destroyed("main"), nullptr);

  EXPECT_FALSE(app.manager->windows.contains("main"));
  EXPECT_FALSE(app.manager->webviews.contains("main"));
  EXPECT_FALSE(app.manager->webviews.contains("main-extra"));
  EXPECT_TRUE(app.manager->windows.contains("other"));
  EXPECT_TRUE(app.manager->webviews.contains("other"));
  // The pages' listener records went with them: a later window "main" does not inherit them.
  EXPECT_FALSE(bus.has_js_listener_for_window("kestu://close-requested", "main"));
  EXPECT_TRUE(bus.has_js_listener_for_window("kestu://close-requested", "other"));

  // A label that is no longer registered is skipped; the event is still delivered.
  int delivered = 0;
  // "main" is already gone from the registry here, so this second event finds nothing to remove.
  on_event_loop_event(app.handle, destroyed("main"), [&](const AppHandle&, const RunEvent&) { ++delivered; });
  EXPECT_EQ(delivered, 1);
  EXPECT_TRUE(app.manager->windows.contains("other"));
}

TEST_F(LifecycleTest, OtherWindowEventsLeaveTheRegistriesAlone) {
  open("main");
  // A close request only asks for the window to close. The entry has to stay until Destroyed
  // arrives, or a window whose close was prevented would live on unregistered.
  const std::vector<runtime::WindowEvent> events = {
      runtime::window_event::Focused{false},
      runtime::window_event::CloseRequested{},
      runtime::window_event::Resized{{100, 100}},
  };
  for (const auto& e : events) on_event_loop_event(app.handle, run_event::WindowEvent{"main", e}, nullptr);
  EXPECT_TRUE(app.manager->windows.contains("main"));
}

TEST_F(LifecycleTest, PluginsInStoreOrderThenTheCallback) {
  Log log;
  for (const char* name : {"first", "second", "third"}) ASSERT_TRUE(app.handle.plugin(logging_plugin(name, log)));
  // Registered again: it moves to the end and is told last.
  ASSERT_TRUE(app.handle.plugin(logging_plugin("first", log)));
  // Added after the plugins, yet expected ahead of them: listeners for menu events are a stage of
  // their own, not part of the plugin order.
  app.manager->menu_event_listeners.push_back(
      [&](const AppHandle&, const std::string& id) { log.push_back("menu-listener:" + id); });
  const RunCallback callback = [&](const AppHandle&, const RunEvent& e) {
    log.push_back(std::string("callback:") + run_event_name(e));
  };

  const std::vector<RunEvent> events = {run_event::Ready{}, run_event::MenuEvent{"quit"}, run_event::Exit{}};
  for (const auto& e : events) on_event_loop_event(app.handle, e, callback);

  // Ready and Exit give four entries each and the menu event five, its listener coming first.
  // Re-registering replaced the old "first" instead of adding a second one, since it appears once
  // per event, after "third".
  EXPECT_EQ(log, (Log{
                     "second:Ready", "third:Ready", "first:Ready", "callback:Ready",
                     "menu-listener:quit", "second:MenuEvent", "third:MenuEvent", "first:MenuEvent",
                     "callback:MenuEvent",
                     "second:Exit", "third:Exit", "first:Exit", "callback:Exit",
                 }));
}

TEST_F(LifecycleTest, ExitRequestedCanBePrevented) {
  // The sender sits behind a shared pointer, so copies of the event all refer to the same one, and
  // the receiver stays here to read the answer.
  auto [tx, rx] = util::oneshot::channel<ExitRequestedEventAction>();
  const RunEvent event = run_event::ExitRequested{std::nullopt, std::make_shared<decltype(tx)>(std::move(tx))};
  Log log;
  ASSERT_TRUE(app.handle.plugin(PluginBuilder("keeper")
                                    .on_event([](const AppHandle&, const RunEvent& e) {
                                      // The hook is given every kind of run event, so it tests for
                                      // the one it can answer and passes over the rest.
                                      if (auto* r = std::get_if<run_event::ExitRequested>(&e)) r->prevent_exit();
                                    })
                                    .try_build()
                                    .value()));
  // A second answer is not read: only the first counts.
  on_event_loop_event(app.handle, event, [](const AppHandle&, const RunEvent& e) {
    std::get<run_event::ExitRequested>(e).prevent_exit();
  });
  // Delivery is synchronous, so the answer is already in the channel and can be read without
  // waiting.
  EXPECT_EQ(rx.try_recv(), ExitRequestedEventAction::Prevent);
}

TEST_F(LifecycleTest, WindowCreationRegistersAndAnnounces) {
  Log log;
  ASSERT_TRUE(app.handle.plugin(PluginBuilder("watcher")
                                    .on_window_ready([&](const Window& w) { log.push_back("created:" + w.label()); })
                                    .try_build()
                                    .value()));
  const Window main = open("main");
  EXPECT_EQ(log, Log{"created:main"});
  EXPECT_TRUE(app.manager->windows.contains("main"));

  // The refusal comes back as an error value, and the message names the label that is taken.
  auto again = WindowBuilder(app.handle, "main").build();
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().message(), "a window with label `main` already exists");

  // The label is free again once the destroyed event has been handled.
  on_event_loop_event(app.handle, destroyed("main"), nullptr);
  EXPECT_TRUE(WindowBuilder(app.handle, "main").build());

  // The space is what makes this label invalid. The error comes from the runtime, hence the prefix
  // in front of its text.
  auto invalid = WindowBuilder(app.handle, "main window").build();
  ASSERT_FALSE(invalid);
  EXPECT_EQ(invalid.error().message(),
            "runtime error: Window labels must only include alphanumeric characters, `-`, `/`, `:` and `_`.");
}

// The test's thread plays the main thread: queued work runs only when it calls drain. The creator
// blocks inside build until that happens, which lets the test look at the registry in between.
TEST_F(LifecycleTest, CreationFromAnotherThreadWaitsForTheMainThread) {
  std::thread::id hook_thread;
  ASSERT_TRUE(app.handle.plugin(PluginBuilder("watcher")
                                    .on_window_ready([&](const Window&) { hook_thread = std::this_thread::get_id(); })
                                    .try_build()
                                    .value()));
  std::thread creator([&] {
    auto window = WindowBuilder(app.handle, "main").build();
    // A failed ASSERT here returns from the lambda only, so the thread still ends and can be
    // joined.
    ASSERT_TRUE(window) << window.error().message();
    // Answered once the native window exists; a request right after it finds it.
    ASSERT_TRUE(window->set_title("Later"));
  });
  // Without this wait the drain below could run before the request is queued, and join would then
  // wait for a creator that nobody answers.
  ASSERT_TRUE(app.runtime->wait_for_queued());
  // Registered by the main thread once it has made the window, not before.
  EXPECT_FALSE(app.manager->windows.contains("main"));
  app.runtime->drain();
  creator.join();
  EXPECT_TRUE(app.manager->windows.contains("main"));

  // The title request may be queued after the first drain has finished. Once the creator is joined
  // it has certainly been posted, so this drain is sure to carry it out.
  app.runtime->drain();
  ASSERT_EQ(app.runtime->windows.size(), 1u);
  EXPECT_EQ(app.runtime->windows.begin()->second.title, "Later");
  // The hook ran on the thread that drained the queue, not on the one that asked for the window.
  EXPECT_EQ(hook_thread, std::this_thread::get_id());
}

TEST_F(LifecycleTest, WindowEventsReachTheApplicationListeners) {
  std::vector<std::pair<std::string, std::size_t>> heard;
  app.manager->window_event_listeners.push_back(
      [&](const Window& w, const WindowEvent& e) { heard.emplace_back(w.label(), e.index()); });
  const Window main = open("main");
  app.runtime->drain();  // the routing listener is registered through the queue
  auto& listeners = app.runtime->windows.at(main.dispatcher().window_id()).listeners;
  ASSERT_EQ(listeners.size(), 1u);

  // Kept in a variable because the event below holds a copy, and the signal is looked at again
  // after the listeners have run.
  runtime::window_event::CloseRequested close;
  for (const WindowEvent& e : {WindowEvent{runtime::window_event::Focused{true}}, WindowEvent{close}})
    for (auto& [id, listener] : listeners) listener(e);

  using Heard = std::vector<std::pair<std::string, std::size_t>>;
  // The numbers are positions in the WindowEvent variant, 4 for Focused and 2 for CloseRequested,
  // so reordering its alternatives changes them.
  EXPECT_EQ(heard, (Heard{{"main", 4}, {"main", 2}}));
  // Without a page listening for the close request, nothing keeps the window open.
  EXPECT_FALSE(close.signal.prevented());
}

// Plugin hooks, menu listeners and the application callback are the application's code: one
// that throws is logged and the others still receive the event.
TEST_F(LifecycleTest, ThrowingHooksAreLoggedAndTheOthersStillRun) {
  Log log;
  // The hook keeps only the pointer to the name, so pass string literals. The name becomes the
  // exception's text, which is searched for in the log output.
  auto thrower = [](const char* name) {
    return std::move(*PluginBuilder(name)
                          .on_event([name](const AppHandle&, const RunEvent&) { throw std::runtime_error(name); })
                          .try_build());
  };
  ASSERT_TRUE(app.handle.plugin(thrower("throws-first")));
  ASSERT_TRUE(app.handle.plugin(logging_plugin("second", log)));
  // Throws an int, which has no what() to report, so the log can only speak of an unknown type.
  // The logging plugin stands between the two throwing ones.
  ASSERT_TRUE(app.handle.plugin(std::move(*PluginBuilder("throws-other")
                                               .on_event([](const AppHandle&, const RunEvent&) { throw 42; })
                                               .try_build())));
  app.manager->menu_event_listeners.push_back(
      [](const AppHandle&, const std::string&) { throw std::runtime_error("menu listener broke"); });
  app.manager->menu_event_listeners.push_back(
      [&](const AppHandle&, const std::string& id) { log.push_back("menu-listener:" + id); });
  // Logs before it throws, so its entry proves that it was reached after all the earlier failures.
  const RunCallback callback = [&](const AppHandle&, const RunEvent& e) {
    log.push_back(std::string("callback:") + run_event_name(e));
    throw std::logic_error("callback broke");
  };

  ::testing::internal::CaptureStderr();
  on_event_loop_event(app.handle, run_event::MenuEvent{"quit"}, callback);
  const std::string errors = ::testing::internal::GetCapturedStderr();

  // The throwing plugins and the first menu listener write nothing to this log; what remains are
  // the hooks that came after a failure, in their usual order.
  EXPECT_EQ(log, (Log{"menu-listener:quit", "second:MenuEvent", "callback:MenuEvent"}));
  // One text for each of the four exceptions, so a failure swallowed without a log line is noticed
  // as well.
  for (const char* text : {"throws-first", "menu listener broke", "callback broke", "unknown type"})
    EXPECT_NE(errors.find(text), std::string::npos) << text << " missing from: " << errors;
}

}  // namespace
}  // namespace kestu
