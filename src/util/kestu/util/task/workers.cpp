#include "kestu/util/task/workers.hpp"

#include "kestu/util/task/boundary.hpp"

#include <algorithm>
#include <utility>

namespace kestu::util {

std::size_t Workers::default_worker_count() noexcept {
  return std::max<std::size_t>(2, std::thread::hardware_concurrency());
}

Workers::Workers(std::size_t count) : worker_count_(std::max<std::size_t>(1, count)) {
  workers_.reserve(worker_count_);
  for (std::size_t i = 0; i < worker_count_; ++i) {
    workers_.emplace_back([this] { work(); });
  }
}

Workers::~Workers() { shutdown(); }

bool Workers::spawn(Task task) {
  if (!task) return true;
  {
    std::lock_guard lock(mutex_);
    if (stopped_) return false;
    queue_.push_back(std::move(task));
  }
  wake_.notify_one();
  return true;
}

void Workers::shutdown() {
  // Held for the whole shutdown so that a second caller returns only once the
  // workers are really gone.
  std::lock_guard shutting_down(shutdown_mutex_);
  {
    std::lock_guard lock(mutex_);
    if (stopped_) return;
    stopping_ = true;
  }
  wake_.notify_all();
  for (auto& worker : workers_) {
    if (worker.joinable()) worker.join();
  }
  std::deque<Task> abandoned;
  {
    std::lock_guard lock(mutex_);
    stopped_ = true;
    // Only a task spawned from another thread in the instant after the last
    // worker left can be here; it is dropped like any task after shutdown.
    abandoned.swap(queue_);
  }
}

void Workers::work() {
  for (;;) {
    Task task;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) return;  // stopping and drained
      task = std::move(queue_.front());
      queue_.pop_front();
    }
    (void)guarded("worker task", task);
    // The task's captures are released here, outside the lock, so that a
    // destructor that spawns or sends cannot deadlock against the queue.
    task = nullptr;
  }
}

Workers& workers() {
  static Workers* const pool = new Workers();
  return *pool;
}

}  // namespace kestu::util
