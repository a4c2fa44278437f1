#pragma once
// When to try the chat page again after it failed, and when a crashing web process has crashed
// too often to be reloaded by itself. Plain arithmetic on the times given, so it is tested
// without a clock.
#include <chrono>
#include <cstddef>
#include <deque>

namespace tovra {

class RetryPolicy {
 public:
  using Delay = std::chrono::seconds;
  static constexpr Delay kFirst{2};
  static constexpr Delay kLongest{60};

  // A failed try: the wait before the next one, doubling from 2 s and staying at 60 s.
  Delay failed();
  // The page loaded: the next failure starts again at 2 s.
  void succeeded() { next_ = kFirst; }
  // The network came back or the machine woke up: try at once, and count afresh from there.
  Delay network_up() {
    next_ = kFirst;
    return Delay{0};
  }

 private:
  Delay next_ = kFirst;
};

class CrashGuard {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::size_t kLimit = 3;
  static constexpr std::chrono::seconds kWindow{60};

  // A web process ended at `now`: true while it may be reloaded by itself, false on the
  // third end within a minute.
  bool ended(Clock::time_point now);

 private:
  std::deque<Clock::time_point> ends_;
};

}  // namespace tovra
