#pragma once
// What WebKit will answer later, from a callback of its own: reply senders and result
// callbacks, on which a worker may be waiting. They are held here rather than by the callback,
// so that at exit, when no callback will ever run again, dropping them wakes those workers.
// Main thread only.
#include <memory>
#include <set>

namespace kestu::runtime {

class PendingReplies {
 public:
  // Holds `value` until take() or drop_all(); the weak link is what the callback carries.
  template <class T>
  std::weak_ptr<T> hold(T value) {
    auto held = std::make_shared<T>(std::move(value));
    held_.insert(held);
    return held;
  }

  // The value back, for the callback that answers it; empty once dropped at exit.
  template <class T>
  std::shared_ptr<T> take(const std::weak_ptr<T>& link) {
    auto held = link.lock();
    if (held) held_.erase(held);
    return held;
  }

  // At exit: every held value goes, so a waiting worker hears that no answer comes.
  void drop_all() { held_.clear(); }

 private:
  std::set<std::shared_ptr<void>> held_;
};

// The process's one set, like its one main loop.
PendingReplies& pending_replies();

}  // namespace kestu::runtime
