/*
 * Checks semantic version parsing, writing and ordering. Parsing is strict and takes the whole
 * text: a "v" prefix, surrounding space or a missing number is refused. Ordering works on parsed
 * versions, and differs from equality in that it ignores build metadata.
 */
#include "kestu/util/semver.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

using kestu::util::compare_precedence;
using kestu::util::parse_semver;
using kestu::util::SemVer;

TEST(SemVer, ParsesValidVersions) {
  auto v = parse_semver("0.1.0");
  ASSERT_TRUE(v);
  EXPECT_EQ(*v, (SemVer{0, 1, 0, {}, {}}));

  v = parse_semver("1.20.300-alpha.1.x-y+build.007.sha-5");
  ASSERT_TRUE(v);
  EXPECT_EQ(*v, (SemVer{1, 20, 300, {"alpha", "1", "x-y"}, {"build", "007", "sha-5"}}));
  EXPECT_EQ(v->to_string(), "1.20.300-alpha.1.x-y+build.007.sha-5");

  // The first number is the largest 64-bit unsigned value; one more is refused in the next test.
  // "0A" may start with a zero because it is not purely numeric.
  v = parse_semver("18446744073709551615.0.0-0A.-");
  ASSERT_TRUE(v);
  EXPECT_EQ(v->major, 18446744073709551615u);
  EXPECT_EQ(v->prerelease, (std::vector<std::string>{"0A", "-"}));
}

TEST(SemVer, RefusesInvalidVersions) {
  for (const char* text :
       {"", "1", "1.2", "1.2.3.4", "v1.2.3", " 1.2.3", "1.2.3 ", "01.2.3", "1.02.3", "1.2.03", "1.2.3-01",
        "1.2.3-", "1.2.3+", "1.2.3-a..b", "1.2.3+a+b", "1.2.3-é", "1.-2.3", "1.2.x", "1.2.3-a_b",
        "18446744073709551616.0.0", "1..3"}) {
    EXPECT_FALSE(parse_semver(text)) << text;
  }
}

TEST(SemVer, PrecedenceFollowsTheRules) {
  // The ordered example from the SemVer text, plus core and build cases.
  const char* ordered[] = {"1.0.0-alpha", "1.0.0-alpha.1", "1.0.0-alpha.beta", "1.0.0-beta", "1.0.0-beta.2",
                           "1.0.0-beta.11", "1.0.0-rc.1", "1.0.0", "1.0.1", "1.1.0", "2.0.0"};
  // Each neighbouring pair is compared in both directions. "1.0.0-beta.2" comes before
  // "1.0.0-beta.11" because numeric identifiers compare as numbers; as text, "11" would sort
  // first.
  for (std::size_t i = 0; i + 1 < std::size(ordered); ++i) {
    auto a = parse_semver(ordered[i]).value();
    auto b = parse_semver(ordered[i + 1]).value();
    EXPECT_EQ(compare_precedence(a, b), std::strong_ordering::less) << ordered[i] << " < " << ordered[i + 1];
    EXPECT_EQ(compare_precedence(b, a), std::strong_ordering::greater);
  }
  EXPECT_EQ(compare_precedence(parse_semver("1.0.0+a").value(), parse_semver("1.0.0+b").value()),
            std::strong_ordering::equal);
}

}  // namespace
