/*
 * Checks glob patterns from two tables, one of matches and one of refused patterns. Each row
 * becomes its own parameterised test: the pattern is compiled first, and only a pattern that
 * compiled is matched against the text under the row's options. Compilation takes no options, so
 * one compiled glob can be matched under different rules. A pattern that fails to compile must
 * give an exact message, including the position of the fault.
 */
#include "kestu/util/glob.hpp"

#include <gtest/gtest.h>

namespace {

using kestu::util::Glob;
using kestu::util::GlobOptions;

struct MatchCase {
  const char* pattern;
  const char* text;
  bool expected;
  // Rows that leave this out get the default rules: case matters, and wildcards may cross "/" and
  // take a leading dot.
  GlobOptions options = {};
};

constexpr GlobOptions kLiteralSep{true, true, false};
constexpr GlobOptions kPathRules{true, true, true};
constexpr GlobOptions kNoCase{false, false, false};

class GlobMatch : public testing::TestWithParam<MatchCase> {};

TEST_P(GlobMatch, MatchesWholeText) {
  const MatchCase& c = GetParam();
  auto glob = Glob::compile(c.pattern);
  ASSERT_TRUE(glob) << glob.error().message;
  EXPECT_EQ(glob->matches(c.text, c.options), c.expected) << c.pattern << " vs " << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GlobMatch,
    testing::Values(
        // Labels: whole and case-sensitive.
        MatchCase{"main", "main", true}, MatchCase{"main", "main2", false}, MatchCase{"main", "Main", false},
        MatchCase{"main", "xmain", false}, MatchCase{"main*", "main2", true}, MatchCase{"*", "", true},
        MatchCase{"", "", true}, MatchCase{"", "a", false},
        // `?` is one character, also outside ASCII.
        MatchCase{"m?in", "main", true}, MatchCase{"m?in", "min", false}, MatchCase{"f?", "fé", true},
        MatchCase{"???", "日本語", true},
        // `*` crosses "/" unless separators must be literal.
        MatchCase{"https://*", "https://a.b/c/d", true}, MatchCase{"a/*", "a/b/c", true},
        MatchCase{"a/*", "a/b/c", false, kLiteralSep}, MatchCase{"a/*/c", "a/b/c", true, kLiteralSep},
        MatchCase{"a?b", "a/b", false, kLiteralSep},
        // `**` spans any number of components, including none.
        MatchCase{"a/**/b", "a/b", true, kLiteralSep}, MatchCase{"a/**/b", "a/x/y/b", true, kLiteralSep},
        MatchCase{"a/**/b", "a/xb", false, kLiteralSep}, MatchCase{"/home/**", "/home/u/.cache/x", true, kLiteralSep},
        MatchCase{"**", "any/thing", true, kLiteralSep}, MatchCase{"a/**", "a", false},
        // Leading dots: a wildcard never consumes the dot that starts a component.
        MatchCase{"/d/**", "/d/.hidden", false, kPathRules}, MatchCase{"/d/*", "/d/.x", false, kPathRules},
        MatchCase{"/d/.*", "/d/.x", true, kPathRules}, MatchCase{"/d/**", "/d/a/b", true, kPathRules},
        MatchCase{"/d/*", "/d/.x", true, kLiteralSep}, MatchCase{"/d/?x", "/d/.x", false, kPathRules},
        // Classes.
        MatchCase{"[abc]", "b", true}, MatchCase{"[abc]", "d", false}, MatchCase{"[a-z]1", "q1", true},
        MatchCase{"[a-z]", "Q", false}, MatchCase{"[!x]", "y", true}, MatchCase{"[!x]", "x", false},
        MatchCase{"[]]", "]", true}, MatchCase{"[!]]", "a", true}, MatchCase{"[*]", "*", true},
        MatchCase{"[*]", "a", false}, MatchCase{"[/]", "/", false, kLiteralSep},
        // Case-insensitive matching folds ASCII letters, also inside ranges.
        MatchCase{"MAIN", "main", true, kNoCase}, MatchCase{"[A-C]x", "bX", true, kNoCase},
        // Many wildcards against a long non-matching text finish (memoised matching).
        MatchCase{"*a*a*a*a*a*a*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false}));

struct ErrorCase {
  const char* pattern;
  const char* message;
};

class GlobError : public testing::TestWithParam<ErrorCase> {};

TEST_P(GlobError, IsRefusedWithPosition) {
  auto glob = Glob::compile(GetParam().pattern);
  ASSERT_FALSE(glob);
  EXPECT_EQ(glob.error().message, GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GlobError,
    testing::Values(
        ErrorCase{"a/***", "Pattern syntax error near position 2: wildcards are either regular `*` or recursive `**`"},
        ErrorCase{"a**", "Pattern syntax error near position 1: recursive wildcards must form a single path component"},
        ErrorCase{"**a", "Pattern syntax error near position 0: recursive wildcards must form a single path component"},
        ErrorCase{"x[ab", "Pattern syntax error near position 1: invalid range pattern"},
        ErrorCase{"[]", "Pattern syntax error near position 0: invalid range pattern"},
        ErrorCase{"[!]", "Pattern syntax error near position 0: invalid range pattern"}));

TEST(Glob, KeepsItsPatternText) {
  auto glob = Glob::compile("mailto:*");
  ASSERT_TRUE(glob);
  EXPECT_EQ(glob->pattern(), "mailto:*");
}

}  // namespace
