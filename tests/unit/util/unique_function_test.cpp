#include "kestu/util/unique_function.hpp"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using kestu::util::UniqueFunction;

// Counts live instances so that every path can be checked for leaks and
// double destruction.
struct Tracked {
  static inline int alive = 0;
  std::array<char, 128> bulk{};  // too big to be stored inline
  Tracked() { ++alive; }
  Tracked(const Tracked&) { ++alive; }
  Tracked(Tracked&&) noexcept { ++alive; }
  ~Tracked() { --alive; }
};

int add(int a, int b) { return a + b; }

TEST(UniqueFunction, EmptyStates) {
  UniqueFunction<void()> a;
  UniqueFunction<void()> b = nullptr;
  int (*null_fn)(int, int) = nullptr;
  UniqueFunction<int(int, int)> c = null_fn;
  EXPECT_FALSE(a);
  EXPECT_FALSE(b);
  EXPECT_FALSE(c);
  EXPECT_TRUE(a == nullptr);
}

TEST(UniqueFunction, CallsFunctionPointersLambdasAndMutableState) {
  UniqueFunction<int(int, int)> f = add;
  EXPECT_EQ(f(2, 3), 5);

  UniqueFunction<int()> counter = [n = 0]() mutable { return ++n; };
  EXPECT_EQ(counter(), 1);
  EXPECT_EQ(counter(), 2);

  // Arguments are forwarded: a move-only argument reaches the target intact.
  UniqueFunction<int(std::unique_ptr<int>)> deref = [](std::unique_ptr<int> p) { return *p; };
  EXPECT_EQ(deref(std::make_unique<int>(7)), 7);

  // A return value convertible to R is accepted.
  UniqueFunction<std::string()> text = [] { return "abc"; };
  EXPECT_EQ(text(), "abc");

  // A void signature takes callables with a result and drops it.
  int hits = 0;
  UniqueFunction<void()> discard = [&hits] { return ++hits; };
  discard();
  EXPECT_EQ(hits, 1);

  // Reference parameters reach the target as references.
  UniqueFunction<void(int&)> bump = [](int& x) { ++x; };
  bump(hits);
  EXPECT_EQ(hits, 2);
}

TEST(UniqueFunction, HoldsMoveOnlyCaptures) {
  auto owned = std::make_unique<int>(41);
  UniqueFunction<int()> f = [p = std::move(owned)] { return *p + 1; };
  UniqueFunction<int()> g = std::move(f);
  EXPECT_FALSE(f);  // NOLINT(bugprone-use-after-move): a moved-from function is empty
  ASSERT_TRUE(g);
  EXPECT_EQ(g(), 42);
}

// A move-only type made from another UniqueFunction (the shape of a call's one-shot answer),
// moved inside a closure: clang once refused this as a constraint that depends on itself, so
// the clang check compiles this file too.
class OneShot {
 public:
  explicit OneShot(UniqueFunction<void(int)> to) : to_(std::move(to)) {}
  OneShot(OneShot&&) = default;
  OneShot& operator=(OneShot&&) = delete;
  void send(int v) { std::exchange(to_, nullptr)(v); }

 private:
  UniqueFunction<void(int)> to_;
};

TEST(UniqueFunction, HoldsAClosureOverATypeMadeFromAnother) {
  int got = 0;
  UniqueFunction<void(int)> f = [answer = OneShot([&](int v) { got = v; })](int v) mutable { answer.send(v + 1); };
  UniqueFunction<void(int)> g = std::move(f);
  g(41);
  EXPECT_EQ(got, 42);
}

// Both storage strategies must keep exactly one live callable through moves,
// swaps, reassignment and destruction.
TEST(UniqueFunction, LifetimeThroughMovesSwapsAndAssignment) {
  Tracked::alive = 0;
  {
    Tracked big;
    auto small = std::make_shared<int>(5);
    UniqueFunction<int()> heap = [t = big] { return static_cast<int>(t.bulk.size()); };
    UniqueFunction<int()> inline_fn = [small] { return *small; };
    EXPECT_EQ(Tracked::alive, 2);
    EXPECT_EQ(small.use_count(), 2);

    swap(heap, inline_fn);
    EXPECT_EQ(heap(), 5);
    EXPECT_EQ(inline_fn(), 128);
    EXPECT_EQ(Tracked::alive, 2);

    std::vector<UniqueFunction<int()>> moved;
    moved.push_back(std::move(heap));
    moved.push_back(std::move(inline_fn));
    for (int i = 0; i < 50; ++i) moved.emplace_back([] { return 0; });  // forces reallocation
    EXPECT_EQ(moved[0](), 5);
    EXPECT_EQ(moved[1](), 128);
    EXPECT_EQ(Tracked::alive, 2);
    EXPECT_EQ(small.use_count(), 2);

    moved[1] = [] { return 1; };  // the held Tracked copy is destroyed
    EXPECT_EQ(Tracked::alive, 1);
    moved[0] = nullptr;
    EXPECT_EQ(small.use_count(), 1);

    moved[0] = std::move(moved[0]);  // self-move leaves a valid (empty) state
    EXPECT_FALSE(moved[0]);
  }
  EXPECT_EQ(Tracked::alive, 0);
}

TEST(UniqueFunction, DestructorThatResetsItsOwnerIsSafe) {
  // A callable whose destruction touches the wrapper holding it must see it
  // already empty rather than destroy itself twice.
  struct Resetter {
    UniqueFunction<void()>* owner;
    explicit Resetter(UniqueFunction<void()>* o) : owner(o) {}
    Resetter(Resetter&& other) noexcept : owner(std::exchange(other.owner, nullptr)) {}
    ~Resetter() {
      if (owner != nullptr) {
        EXPECT_FALSE(*owner);
      }
    }
    void operator()() const {}
  };
  UniqueFunction<void()> f;
  f = Resetter(&f);
  f = nullptr;
}

TEST(UniqueFunctionDeathTest, CallingEmptyAborts) {
  // Other tests leave the process-wide worker pool running; forking with
  // threads alive needs the re-executing style.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  UniqueFunction<void()> f;
  EXPECT_DEATH(f(), "empty UniqueFunction");
}

}  // namespace
