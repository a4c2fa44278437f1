#include "kestu/util/os_random.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <deque>
#include <set>

namespace {

using kestu::util::detail::fill_random_with;

// A scripted getrandom: each call consumes one step; a positive step fills
// that many bytes (at most what was asked) with 0xAB, a negative one fails
// with that errno.
std::deque<int> steps;
int calls = 0;
ssize_t scripted(void* buffer, std::size_t length, unsigned) {
  ++calls;
  const int step = steps.empty() ? static_cast<int>(length) : steps.front();
  if (!steps.empty()) steps.pop_front();
  if (step < 0) {
    errno = -step;
    return -1;
  }
  const std::size_t n = std::min<std::size_t>(length, static_cast<std::size_t>(step));
  std::memset(buffer, 0xAB, n);
  return static_cast<ssize_t>(n);
}

bool all_ab(std::span<const std::byte> b) {
  return std::all_of(b.begin(), b.end(), [](std::byte x) { return x == std::byte{0xAB}; });
}

TEST(OsRandom, RetriesInterruptionsAndShortReads) {
  std::array<std::byte, 16> buffer{};
  steps = {-EINTR, 3, -EINTR, 5, 100};
  calls = 0;
  ASSERT_TRUE(fill_random_with(buffer, &scripted, "/nonexistent"));
  EXPECT_EQ(calls, 5);
  EXPECT_TRUE(all_ab(buffer));
}

TEST(OsRandom, FailuresAreErrors) {
  std::array<std::byte, 8> buffer{};
  steps = {-EIO};
  auto result = fill_random_with(buffer, &scripted, "/nonexistent");
  ASSERT_FALSE(result);
  EXPECT_NE(result.error().message.find("getrandom"), std::string::npos);

  steps = {2, 0};  // a read of nothing would loop forever if not refused
  EXPECT_FALSE(fill_random_with(buffer, &scripted, "/nonexistent"));

  // Without the system call the device file is used; a missing one is an error.
  steps = {-ENOSYS};
  EXPECT_FALSE(fill_random_with(buffer, &scripted, "/nonexistent/urandom"));
  steps = {-ENOSYS};
  std::array<std::byte, 8> from_device{};
  ASSERT_TRUE(fill_random_with(from_device, &scripted, "/dev/zero"));
  EXPECT_EQ(from_device, (std::array<std::byte, 8>{}));
}

TEST(OsRandom, ReplacedSourceServesEveryDrawUntilPutBack) {
  steps = {2, -EINTR, 100};
  calls = 0;
  kestu::util::detail::replace_getrandom(&scripted);
  auto forced = kestu::util::random_u32();
  steps = {-EIO};
  std::array<std::byte, 8> buffer{};
  auto refused = kestu::util::fill_random(buffer);
  EXPECT_EQ(kestu::util::detail::replace_getrandom(nullptr), &scripted);
  ASSERT_TRUE(forced);
  EXPECT_EQ(*forced, 0xABABABABu);
  EXPECT_EQ(calls, 4);
  EXPECT_FALSE(refused);

  // Put back, the system call answers again: no scripted step is taken.
  calls = 0;
  std::array<std::byte, 64> real{};
  ASSERT_TRUE(kestu::util::fill_random(real));
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(all_ab(real));
}

TEST(OsRandom, RealSourceGivesVaryingValues) {
  std::set<std::uint32_t> values;
  for (int i = 0; i < 8; ++i) {
    auto v = kestu::util::random_u32();
    ASSERT_TRUE(v);
    values.insert(*v);
  }
  EXPECT_GT(values.size(), 1u);
  std::array<std::byte, 4096> big{};
  EXPECT_TRUE(kestu::util::fill_random(big));
}

}  // namespace
