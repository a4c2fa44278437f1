#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include "kestu/event/listeners.hpp"
#include "support/dispatch_app.hpp"
#include "page_fixture.hpp"

namespace kestu {
namespace {

using nlohmann::json;

TEST(NativeListeners, IdsAreSharedWithPageListenersFromZero) {
  testing::FakePages pages{{"a"}};
  Listeners bus(pages.source());
  EXPECT_EQ(bus.listen("e", EventTarget::any(), [](const Event&) {}), 0u);
  auto page = bus.listen_js(pages.endpoint("a"), pages.page("a"), "e", EventTarget::any(), 1);
  ASSERT_TRUE(page);
  EXPECT_EQ(*page, 1u);
  EXPECT_EQ(bus.listen("e", EventTarget::any(), [](const Event&) {}), 2u);
}

TEST(NativeListeners, FilterAndPayload) {
  Listeners bus;
  std::vector<std::pair<EventId, std::string>> heard;
  auto record = [&](const Event& e) { heard.emplace_back(e.id, e.payload); };
  const EventId any = bus.listen("e", EventTarget::any(), record);
  const EventId app = bus.listen("e", EventTarget::app(), record);
  const EventId window = bus.listen("e", EventTarget::window("main"), record);
  bus.listen("other", EventTarget::any(), record);

  ASSERT_TRUE(bus.emit_to(EventTarget::app(), "e", json{{"k", true}}));
  EXPECT_EQ(heard, (std::vector<std::pair<EventId, std::string>>{{any, R"({"k":true})"}, {app, R"({"k":true})"}}));
  heard.clear();
  ASSERT_TRUE(bus.emit_to(EventTarget::any_label("main"), "e", 1));
  EXPECT_EQ(heard, (std::vector<std::pair<EventId, std::string>>{{any, "1"}, {window, "1"}}));
  heard.clear();
  ASSERT_TRUE(bus.emit("e", nullptr));
  EXPECT_EQ(heard.size(), 3u);

  bus.unlisten(any);
  heard.clear();
  ASSERT_TRUE(bus.emit("e", nullptr));
  EXPECT_EQ(heard.size(), 2u);
}

// A callback that emits and listens during delivery: its native work is queued and done after
// the outer delivery, its page part goes out at once, and nothing deadlocks.
TEST(NativeListeners, ReentrantEmissionIsQueued) {
  testing::FakePages pages{{"a"}};
  Listeners bus(pages.source());
  ASSERT_TRUE(bus.listen_js(pages.endpoint("a"), pages.page("a"), "inner", EventTarget::any(), 1));
  std::vector<std::string> order;
  EventId late = 0;

  bus.listen("outer", EventTarget::any(), [&](const Event&) {
    order.push_back("outer:first");
    pages.clear();
    EXPECT_TRUE(bus.emit_to(EventTarget::app(), "inner", "x"));
    EXPECT_EQ(pages.scripts("a").size(), 1u);  // the page part is not deferred
    late = bus.listen("late", EventTarget::any(), [&](const Event&) { order.push_back("late"); });
    EXPECT_TRUE(bus.emit("late", 0));  // queued behind the listen, so the new listener hears it
  });
  bus.listen("outer", EventTarget::any(), [&](const Event&) { order.push_back("outer:second"); });
  bus.listen("inner", EventTarget::app(), [&](const Event&) { order.push_back("inner:app"); });
  // The queued emission keeps its target: this listener is not reached.
  bus.listen("inner", EventTarget::window("main"), [&](const Event&) { order.push_back("inner:window"); });

  ASSERT_TRUE(bus.emit("outer", nullptr));
  EXPECT_EQ(order, (std::vector<std::string>{"outer:first", "outer:second", "inner:app", "late"}));

  order.clear();
  bus.unlisten(late);
  ASSERT_TRUE(bus.emit("late", 0));
  EXPECT_TRUE(order.empty());
}

// A listener that throws is logged and skipped: the listeners after it still hear the event,
// and the table is free again for every later listen, unlisten and emit.
TEST(NativeListeners, AThrowingListenerLeavesTheBusUsable) {
  Listeners bus;
  std::vector<std::string> heard;
  const EventId thrower = bus.listen("e", EventTarget::any(), [](const Event&) { throw std::runtime_error("no!"); });
  bus.listen("e", EventTarget::any(), [&](const Event& e) {
    heard.push_back("e:" + e.payload);
    // Queued while the table is busy, applied before the emission returns.
    if (e.payload == "1") bus.listen("late", EventTarget::any(), [&](const Event&) { heard.push_back("late"); });
  });
  bus.listen("odd", EventTarget::any(), [](const Event&) { throw 42; });

  ::testing::internal::CaptureStderr();
  ASSERT_TRUE(bus.emit("e", 1));
  ASSERT_TRUE(bus.emit("odd", nullptr));
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("no!"), std::string::npos) << log;
  EXPECT_NE(log.find("exception of an unknown type"), std::string::npos) << log;

  ASSERT_TRUE(bus.emit("late", nullptr));
  bus.unlisten(thrower);
  ASSERT_TRUE(bus.emit("e", 2));
  EXPECT_EQ(heard, (std::vector<std::string>{"e:1", "late", "e:2"}));
}

// The table is never waited for: a listen from another thread while a callback runs returns
// at once, and is in place as soon as the callback has finished.
TEST(NativeListeners, ListenFromAnotherThreadWhileBusy) {
  Listeners bus;
  std::mutex mutex;
  std::condition_variable cv;
  bool listened = false;
  bool delivering = false;
  int late_calls = 0;

  bus.listen("slow", EventTarget::any(), [&](const Event&) {
    std::unique_lock lock(mutex);
    delivering = true;
    cv.notify_all();
    cv.wait(lock, [&] { return listened; });
  });
  std::thread other([&] {
    // Only once the emitter holds the table: had this listen taken it first, the emission
    // queued meanwhile would be delivered from here, and the handler would wait on itself.
    {
      std::unique_lock lock(mutex);
      cv.wait(lock, [&] { return delivering; });
    }
    bus.listen("late", EventTarget::any(), [&](const Event&) { ++late_calls; });
    std::lock_guard lock(mutex);
    listened = true;
    cv.notify_all();
  });
  std::thread emitter([&] { EXPECT_TRUE(bus.emit("slow", nullptr)); });
  emitter.join();
  other.join();

  ASSERT_TRUE(bus.emit("late", nullptr));
  EXPECT_EQ(late_calls, 1);
}

TEST(NativeListeners, ConcurrentEmissionsLoseNothing) {
  Listeners bus;
  std::atomic<int> calls{0};
  bus.listen("e", EventTarget::any(), [&](const Event&) {
    calls.fetch_add(1);
    // Every delivery causes one more, so callbacks always find the table busy somewhere.
    EXPECT_TRUE(bus.emit("echo", nullptr));
  });
  bus.listen("echo", EventTarget::any(), [&](const Event&) { calls.fetch_add(1); });

  constexpr int kThreads = 4;
  constexpr int kPerThread = 200;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < kPerThread; ++i) EXPECT_TRUE(bus.emit("e", i));
    });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(calls.load(), 2 * kThreads * kPerThread);
}

}  // namespace
}  // namespace kestu

// The application's emitter and listener check the event name before anything else.
namespace kestu {
namespace {

TEST(AppHandleEvents, NamesAreCheckedBeforeEmittingOrListening) {
  testing::DispatchApp app;
  const AppHandle handle = app.app();
  std::vector<std::string> heard;
  auto listened = handle.listen("greeting", EventTarget::any(), [&](const Event& e) { heard.push_back(e.payload); });
  ASSERT_TRUE(listened);

  const std::string bad_text = R"(only alphanumeric, '-', '/', ':', '_' permitted for event names: "a b.c")";
  const std::vector<std::function<Result<>()>> refused = {
      [&] { return handle.emit("a b.c", 1); },
      [&] { return handle.emit_to(EventTarget::app(), "a b.c", 1); },
      [&] { return handle.emit_filter("a b.c", 1, {}); },
      [&]() -> Result<> {
        auto id = handle.listen("a b.c", EventTarget::any(), [](const Event&) {});
        if (!id) return fail(std::move(id.error()));
        return {};
      },
  };
  for (const auto& call : refused) {
    auto result = call();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind(), ErrorKind::IllegalEventName);
    EXPECT_EQ(result.error().message(), bad_text);
  }
  EXPECT_TRUE(heard.empty());

  ASSERT_TRUE(handle.emit("greeting", "hi"));
  ASSERT_TRUE(handle.emit_to(EventTarget::app(), "greeting", 2));
  handle.unlisten(*listened);
  ASSERT_TRUE(handle.emit("greeting", 3));
  EXPECT_EQ(heard, (std::vector<std::string>{"\"hi\"", "2"}));
}

}  // namespace
}  // namespace kestu
