// layer: client. The offline page's retry timing and the crash limit, driven by any sequence of
// failures, successes, network changes and web-process ends: each answer agrees with a plain
// model of the rules (a wait doubling from 2 s to at most 60 s, started afresh by a success or
// the network; a reload refused from the third end within a minute).
#include <algorithm>
#include <vector>

#include "target.hpp"
#include "tovra/retry_policy.hpp"

KESTU_FUZZ_TARGET(retry_policy) {
  using kestu::fuzz::require;
  using namespace std::chrono_literals;
  using tovra::CrashGuard;
  using tovra::RetryPolicy;

  RetryPolicy policy;
  RetryPolicy::Delay model_next = RetryPolicy::kFirst;
  CrashGuard guard;
  std::vector<CrashGuard::Clock::time_point> ends;
  CrashGuard::Clock::time_point now{};

  for (const std::uint8_t byte : data) {
    if (byte & 0x80) {
      // A web process ended, up to two minutes after the last event.
      now += std::chrono::seconds(byte & 0x7f);
      const auto recent = std::count_if(ends.begin(), ends.end(), [&](auto t) { return now - t < CrashGuard::kWindow; });
      ends.push_back(now);
      require(guard.ended(now) == (static_cast<std::size_t>(recent) + 1 < CrashGuard::kLimit),
              "a reload is refused exactly from the third end within a minute");
      continue;
    }
    switch (byte % 3) {
      case 0: {
        const auto wait = policy.failed();
        require(wait == model_next, "a failure waits as long as the model says");
        require(wait >= RetryPolicy::kFirst && wait <= RetryPolicy::kLongest, "a wait stays within 2 s and 60 s");
        model_next = std::min(model_next * 2, RetryPolicy::kLongest);
        break;
      }
      case 1:
        policy.succeeded();
        model_next = RetryPolicy::kFirst;
        break;
      case 2:
        require(policy.network_up() == 0s, "the network coming back tries at once");
        model_next = RetryPolicy::kFirst;
        break;
    }
  }
}
