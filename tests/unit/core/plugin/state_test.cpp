// Managed state: one value per type, shared by every thread.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "kestu/plugin/state.hpp"

namespace kestu {
namespace {

// Checks that StateManager keeps one value per type, found by the type alone, and hands out shared
// access to it rather than copies. The single-threaded tests cover storing, absence and sharing.
// The last test races eight threads over sixteen types made from one template and compares the
// totals after the join.
struct Counter {
  std::atomic<int> value{0};
};
struct Name {
  std::string text;
};
// Each N gives a distinct type, so one template supplies many independent entries, and the default
// of N reveals an entry handed out for the wrong type.
template <int N>
struct Slot {
  int value = N;
};

TEST(StateManager, FirstValueOfATypeStays) {
  StateManager state;
  EXPECT_TRUE(state.emplace<Name>("first"));
  EXPECT_FALSE(state.emplace<Name>("second"));
  auto name = state.try_get<Name>();
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->text, "first");
}

TEST(StateManager, UnmanagedTypeIsAbsent) {
  StateManager state;
  state.emplace<Name>("x");
  EXPECT_EQ(state.try_get<Counter>(), nullptr);
}

TEST(StateManager, ValuesAreSharedNotCopied) {
  StateManager state;
  auto counter = std::make_shared<Counter>();
  ASSERT_TRUE(state.set(counter));
  state.try_get<Counter>()->value += 2;
  EXPECT_EQ(counter->value, 2);
  // State wraps the same shared object, so adding 1 to the earlier 2 reads as 3.
  State<Counter> arg(state.try_get<Counter>());
  arg->value += 1;
  EXPECT_EQ((*arg).value, 3);
}

template <int... N>
void set_all(StateManager& state, std::atomic<int>& stored, std::integer_sequence<int, N...>) {
  ((stored += state.emplace<Slot<N>>() ? 1 : 0), ...);
}
// An absent slot passes here; this checks values only, and the stored count covers presence.
template <int... N>
bool get_all(const StateManager& state, std::integer_sequence<int, N...>) {
  bool ok = true;
  ((ok = ok && (!state.try_get<Slot<N>>() || state.try_get<Slot<N>>()->value == N)), ...);
  return ok;
}

TEST(StateManager, ConcurrentSetAndGet) {
  StateManager state;
  ASSERT_TRUE(state.emplace<Counter>());
  constexpr int kThreads = 8;
  std::atomic<int> stored{0};
  std::atomic<bool> consistent{true};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int round = 0; round < 50; ++round) {
        set_all(state, stored, std::make_integer_sequence<int, 16>{});
        if (!get_all(state, std::make_integer_sequence<int, 16>{})) consistent = false;
        state.try_get<Counter>()->value.fetch_add(1);
      }
    });
  }
  for (auto& t : threads) t.join();

  // Every type was stored exactly once, however many threads raced to set it.
  EXPECT_EQ(stored, 16);
  EXPECT_TRUE(consistent);
  // 8 threads times 50 rounds gives 400, which holds only if every thread reached the same
  // Counter.
  EXPECT_EQ(state.try_get<Counter>()->value, kThreads * 50);
  EXPECT_TRUE(get_all(state, std::make_integer_sequence<int, 16>{}));
}

}  // namespace
}  // namespace kestu
