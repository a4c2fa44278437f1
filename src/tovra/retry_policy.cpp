/*
 * Doubles the retry delay up to its cap and counts process ends in a sliding window.
 */
#include "tovra/retry_policy.hpp"

#include <algorithm>

namespace tovra {

RetryPolicy::Delay RetryPolicy::failed() {
  const Delay now = next_;
  next_ = std::min(next_ * 2, kLongest);
  return now;
}

// Ends at 0, 30 and 60 s still return true, since the first has just expired.
bool CrashGuard::ended(Clock::time_point now) {
  while (!ends_.empty() && now - ends_.front() >= kWindow) ends_.pop_front();
  ends_.push_back(now);
  return ends_.size() < kLimit;
}

}  // namespace tovra
