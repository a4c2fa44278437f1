// The main-thread dispatcher over the stand-in runtime: inline on the main thread, queued from
// any other, and the errors of dropped requests and of a closed loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <thread>

#include "support/test_runtime.hpp"
#include "kestu/desktop/dispatcher.hpp"
#include "kestu/desktop/handle.hpp"

namespace kestu::runtime {
namespace {

class DispatcherTest : public ::testing::Test {
 protected:
  // Creates a window; from the main thread the creation runs at once.
  DetachedWindow open(std::string label, std::string title = "Kestu App") {
    PendingWindow pending;
    pending.label = std::move(label);
    pending.attributes.title = std::move(title);
    auto detached = rt->handle().create_window(std::move(pending));
    EXPECT_TRUE(detached);
    return std::move(*detached);
  }

  std::shared_ptr<kestu::testing::TestRuntime> rt = kestu::testing::TestRuntime::create();
};

TEST_F(DispatcherTest, MainThreadRequestsRunAtOnce) {
  auto window = open("main", "Tovra");
  ASSERT_EQ(rt->queued(), 0u);
  auto title = window.dispatcher.get<wm::Title>();
  ASSERT_TRUE(title);
  EXPECT_EQ(*title, "Tovra");

  ASSERT_TRUE(window.dispatcher.set(wm::SetTitle{"Renamed"}));
  EXPECT_EQ(rt->windows.at(window.id).title, "Renamed");
  EXPECT_EQ(window.dispatcher.get<wm::Title>().value_or(""), "Renamed");
  EXPECT_EQ(rt->queued(), 0u);
}

TEST_F(DispatcherTest, GetterFromAnotherThreadWaitsForTheMainThread) {
  auto window = open("main", "Tovra");
  std::atomic<bool> answered{false};
  Result<std::string> title = fail(ErrorKind::WindowNotFound);
  std::thread worker([&] {
    title = window.dispatcher.get<wm::Title>();
    answered = true;
  });
  ASSERT_TRUE(rt->wait_for_queued());
  // The request sits in the queue; nothing can answer it before the main thread drains.
  EXPECT_FALSE(answered);
  EXPECT_EQ(rt->drain(), 1u);
  worker.join();
  ASSERT_TRUE(title);
  EXPECT_EQ(*title, "Tovra");
}

TEST_F(DispatcherTest, InlineRequestOvertakesQueuedOnes) {
  auto window = open("main");
  std::thread([&] { ASSERT_TRUE(window.dispatcher.set(wm::SetTitle{"queued"})); }).join();
  ASSERT_TRUE(window.dispatcher.set(wm::SetTitle{"inline"}));
  EXPECT_EQ(rt->windows.at(window.id).title, "inline");
  rt->drain();
  EXPECT_EQ(rt->windows.at(window.id).title, "queued");
}

TEST_F(DispatcherTest, DroppedRequestAnswersFailedToReceive) {
  // Main thread: the request for a missing window is dropped inline.
  DesktopWindowDispatcher missing(42, rt);
  auto inline_answer = missing.get<wm::InnerSize>();
  ASSERT_FALSE(inline_answer);
  EXPECT_EQ(inline_answer.error().kind, ErrorKind::FailedToReceiveMessage);
  // A setter for it reports success and does nothing.
  EXPECT_TRUE(missing.set(wm::SetTitle{"x"}));

  // Another thread: dropped when the loop takes it, or when the loop ends with it queued.
  auto window = open("main");
  for (bool close_loop : {false, true}) {
    SCOPED_TRACE(close_loop);
    Result<double> answer = 0.0;
    std::thread worker([&] { answer = missing.get<wm::ScaleFactor>(); });
    ASSERT_TRUE(rt->wait_for_queued());
    if (close_loop) rt->close_loop();
    else rt->drain();
    worker.join();
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error().kind, ErrorKind::FailedToReceiveMessage);
    EXPECT_EQ(answer.error().message(), "failed to receive message from webview");
  }
}

// While a worker waits for the main thread to move a web view, the main thread may itself need
// the web view's window id (to evaluate a script in it) before it reaches the move: nothing
// may hold that id locked across the wait.
TEST_F(DispatcherTest, ReparentHoldsNoLockWhileWaiting) {
  auto from = open("from");
  auto to = open("to");
  DesktopWebviewDispatcher webview(from.id, rt->next_webview_id(), rt);
  Result<> moved = fail(ErrorKind::WindowNotFound);
  std::thread worker([&] { moved = webview.reparent(to.id); });
  ASSERT_TRUE(rt->wait_for_queued());

  // What the main thread does with the view meanwhile, from a thread of its own so that a
  // lock held by the worker shows as a wait that never ends rather than a hung suite.
  auto touched = std::async(std::launch::async, [&] {
    const WindowId seen = webview.window_id();
    (void)webview.set(vm::EvaluateScript{"1"});
    return seen;
  });
  const bool done = touched.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
  rt->drain();
  worker.join();
  ASSERT_TRUE(done) << "the web view's window id stayed locked while its move was on its way";
  EXPECT_EQ(touched.get(), from.id);
  ASSERT_TRUE(moved) << moved.error().message();
  EXPECT_EQ(webview.window_id(), to.id);

  // A move that fails leaves the dispatcher where it was.
  std::thread failing([&] { moved = webview.reparent(999); });
  ASSERT_TRUE(rt->wait_for_queued());
  rt->drain();
  failing.join();
  EXPECT_FALSE(moved);
  EXPECT_EQ(webview.window_id(), to.id);
}

TEST_F(DispatcherTest, ClosedLoopRefusesPostsFromOtherThreads) {
  auto window = open("main");
  rt->close_loop();
  Result<> set = {};
  Result<double> get = 0.0;
  Result<> task = {};
  std::thread([&] {
    set = window.dispatcher.set(wm::SetTitle{"x"});
    get = window.dispatcher.get<wm::ScaleFactor>();
    task = rt->handle().run_on_main_thread([] {});
  }).join();
  ASSERT_FALSE(set);
  ASSERT_FALSE(get);
  ASSERT_FALSE(task);
  for (const Error* e : {&set.error(), &get.error(), &task.error()}) {
    EXPECT_EQ(e->kind, ErrorKind::FailedToSendMessage);
    EXPECT_EQ(e->message(), "failed to send message to the webview");
  }
  // Closing and destroying are always posted, so they fail even on the main thread.
  for (const Result<>& r : {window.dispatcher.close(), window.dispatcher.destroy()}) {
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind, ErrorKind::FailedToSendMessage);
  }
  // The event proxy reports the closed loop in its own words.
  auto sent = rt->handle().send_event(EventLoopMessage{"item"});
  ASSERT_FALSE(sent);
  EXPECT_EQ(sent.error().message(), "the event loop has been closed");
  // A listener registration fails silently and still hands out its id.
  EXPECT_EQ(window.dispatcher.on_window_event([](const WindowEvent&) {}), 0u);
}

TEST_F(DispatcherTest, IdsStartAtZeroAndIncrease) {
  EXPECT_EQ(open("a").id, 0u);
  EXPECT_EQ(open("b").id, 1u);
  EXPECT_EQ(open("c").id, 2u);
  EXPECT_EQ(rt->next_webview_id(), 0u);
  EXPECT_EQ(rt->next_webview_id(), 1u);
  EXPECT_EQ(rt->next_webview_event_id(), 0u);
  DesktopWindowDispatcher d(0, rt);
  EXPECT_EQ(d.on_window_event([](const WindowEvent&) {}), 0u);
  EXPECT_EQ(d.on_window_event([](const WindowEvent&) {}), 1u);
  // Ids taken from several threads at once are still unique.
  std::vector<std::thread> threads;
  std::vector<WindowId> ids(64);
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 16; ++i) ids[t * 16 + i] = rt->next_window_id();
    });
  for (auto& t : threads) t.join();
  std::sort(ids.begin(), ids.end());
  for (std::size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(ids[i], i + 3);
}

TEST_F(DispatcherTest, CloseDestroyAndListenersAreQueuedEvenOnTheMainThread) {
  auto window = open("main");
  int calls = 0;
  const WindowEventId id = window.dispatcher.on_window_event([&](const WindowEvent&) { ++calls; });
  ASSERT_TRUE(window.dispatcher.close());
  ASSERT_TRUE(window.dispatcher.destroy());

  EXPECT_EQ(rt->queued(), 3u);
  EXPECT_TRUE(rt->windows.at(window.id).listeners.empty());
  EXPECT_TRUE(rt->loop_handled.empty());

  rt->drain();
  EXPECT_TRUE(rt->windows.at(window.id).listeners.contains(id));
  using Handled = std::vector<std::pair<WindowId, std::string>>;
  EXPECT_EQ(rt->loop_handled, (Handled{{window.id, "Close"}, {window.id, "Destroy"}}));
  EXPECT_TRUE(rt->misrouted.empty());
}

TEST_F(DispatcherTest, RuntimeHandleRequests) {
  auto position = rt->handle().cursor_position();
  ASSERT_TRUE(position);
  EXPECT_EQ(*position, (PhysicalPosition<double>{10.5, 20.25}));
  ASSERT_TRUE(rt->handle().set_theme(Theme::Dark));
  ASSERT_TRUE(rt->handle().set_theme(std::nullopt));
  EXPECT_EQ(rt->themes, (std::vector<std::optional<Theme>>{Theme::Dark, std::nullopt}));

  bool ran = false;
  ASSERT_TRUE(rt->handle().run_on_main_thread([&] { ran = true; }));
  EXPECT_TRUE(ran);

  // Application events always travel through the queue.
  ASSERT_TRUE(rt->handle().send_event(EventLoopMessage{"quit"}));
  EXPECT_EQ(rt->queued(), 1u);
}

}  // namespace
}  // namespace kestu::runtime
