#pragma once
// The workers of asynchronous tasks: a fixed pool of threads that run
// detached tasks in the order they were queued. Asynchronous commands run
// here, never on the main thread, so a task may block (for example on a
// one-shot reply from the main thread) without stalling the event loop.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "kestu/util/unique_function.hpp"

namespace kestu::util {

class Workers {
 public:
  using Task = UniqueFunction<void()>;

  // The pool size used when none is given: the hardware concurrency, at least 2,
  // so that one blocked task never stops all the others.
  static std::size_t default_worker_count() noexcept;

  explicit Workers(std::size_t count = default_worker_count());
  // Shuts down (see shutdown()) and joins every worker.
  ~Workers();

  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;

  // Queues a task for a worker. Returns false, and destroys the task without
  // running it, once shutdown() has finished; a task queued while the pool is
  // draining (for example by a running task) still runs.
  bool spawn(Task task);

  // Stops accepting work after the queue has drained: every task already
  // queued, and every task those tasks spawn, still runs; then the workers are
  // joined. Safe to call more than once; must not be called from a worker.
  void shutdown();

  std::size_t worker_count() const noexcept { return worker_count_; }

 private:
  void work();

  std::mutex shutdown_mutex_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Task> queue_;
  bool stopping_ = false;
  bool stopped_ = false;
  std::size_t worker_count_;
  std::vector<std::jthread> workers_;
};

// The process-wide pool. It is created on first use and never destroyed: the
// runtime shuts it down at exit, once it has dropped every reply a worker could
// still be waiting for, and before static destructors run.
Workers& workers();

}  // namespace kestu::util
