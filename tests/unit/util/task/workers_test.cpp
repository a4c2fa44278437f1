#include "kestu/util/task/workers.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "kestu/util/task/mpsc.hpp"
#include "kestu/util/task/oneshot.hpp"

namespace {

using kestu::util::Workers;

TEST(Workers, DefaultSizeIsAtLeastTwo) {
  EXPECT_GE(Workers::default_worker_count(), 2u);
  EXPECT_GE(kestu::util::workers().worker_count(), 2u);
}

TEST(Workers, RunsEveryTaskOnWorkerThreads) {
  constexpr int kTasks = 1000;
  auto [tx, rx] = kestu::util::mpsc::channel<std::thread::id>();
  {
    Workers runtime(4);
    for (int i = 0; i < kTasks; ++i) {
      EXPECT_TRUE(runtime.spawn([tx = tx] { tx.send(std::this_thread::get_id()); }));
    }
    tx = {};
  }
  std::set<std::thread::id> threads;
  int received = 0;
  while (auto id = rx.recv()) {
    threads.insert(*id);
    ++received;
  }
  EXPECT_EQ(received, kTasks);
  EXPECT_EQ(threads.count(std::this_thread::get_id()), 0u);
  EXPECT_LE(threads.size(), 4u);
}

// A task that throws must not end the process from the bottom of its worker thread: the
// exception's text is logged and the worker goes on with the next task.
TEST(Workers, ThrowingTaskIsLoggedAndTheWorkerGoesOn) {
  std::atomic<int> ran = 0;
  ::testing::internal::CaptureStderr();
  {
    Workers runtime(1);
    runtime.spawn([] { throw std::runtime_error("task broke"); });
    runtime.spawn([] { throw 7; });
    runtime.spawn([&ran] { ++ran; });
  }
  const std::string errors = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(ran, 1);
  EXPECT_NE(errors.find("task broke"), std::string::npos) << errors;
  EXPECT_NE(errors.find("unknown type"), std::string::npos) << errors;
}

TEST(Workers, ShutdownRunsQueuedAndNestedTasks) {
  std::atomic<int> ran = 0;
  Workers runtime(2);
  // Hold both workers so the rest queue up behind them.
  auto [gate_tx, gate_rx] = kestu::util::oneshot::channel<int>();
  auto gate = std::make_shared<kestu::util::oneshot::Receiver<int>>(std::move(gate_rx));
  std::atomic<int> blocked = 0;
  for (int i = 0; i < 2; ++i) {
    runtime.spawn([&, gate] {
      ++blocked;
      while (!gate->closed() && !gate->try_recv()) std::this_thread::yield();
      ++ran;
    });
  }
  for (int i = 0; i < 20; ++i) {
    runtime.spawn([&runtime, &ran] {
      ++ran;
      runtime.spawn([&ran] { ++ran; });  // spawned while draining: still runs
    });
  }
  while (blocked < 2) std::this_thread::yield();
  gate_tx = {};  // release the workers
  runtime.shutdown();
  EXPECT_EQ(ran, 42);

  // After shutdown a task is refused and destroyed, which its channels observe.
  auto [tx, rx] = kestu::util::oneshot::channel<int>();
  EXPECT_FALSE(runtime.spawn([tx = std::move(tx)]() mutable { tx.send(1); }));
  EXPECT_EQ(rx.recv(), std::nullopt);
  runtime.shutdown();  // a second call is harmless
}

TEST(Workers, TasksCanBlockOnEachOther) {
  // A task waiting on a reply from another task must not starve the pool.
  Workers runtime(2);
  auto [reply_tx, reply_rx] = kestu::util::oneshot::channel<int>();
  auto [done_tx, done_rx] = kestu::util::oneshot::channel<int>();
  runtime.spawn([rx = std::move(reply_rx), tx = std::move(done_tx)]() mutable { tx.send(*rx.recv() * 2); });
  runtime.spawn([tx = std::move(reply_tx)]() mutable { tx.send(21); });
  EXPECT_EQ(done_rx.recv(), 42);
}

TEST(Workers, GlobalRuntimeRunsTasks) {
  auto [tx, rx] = kestu::util::oneshot::channel<int>();
  kestu::util::workers().spawn([tx = std::move(tx)]() mutable { tx.send(7); });
  EXPECT_EQ(rx.recv(), 7);
}

}  // namespace
