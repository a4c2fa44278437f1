/*
 * Checks which URLs a pattern compiled from text accepts and refuses. One table of pattern, URL
 * and expected answer runs through compile and then test, so each row exercises both steps. A
 * second table holds texts that compile must refuse, and a plain test reads the component patterns
 * back to see what stands in for the parts left out. The tests share no state, so a row can be
 * added without regard to the others.
 */
#include "kestu/util/url_pattern.hpp"

#include <gtest/gtest.h>

namespace {

using kestu::util::UrlComponent;
using kestu::util::UrlPattern;

struct TestCase {
  const char* pattern;
  const char* url;
  bool expected;
};

class UrlPatternTest : public testing::TestWithParam<TestCase> {};

TEST_P(UrlPatternTest, TestsWholeUrl) {
  const TestCase& c = GetParam();
  auto pattern = UrlPattern::compile(c.pattern);
  // The pattern must compile before it is matched, so a row expecting false can't pass merely
  // because its pattern was broken.
  ASSERT_TRUE(pattern) << pattern.error().message;
  // The URL goes in as raw text and the answer is a plain bool, so text that is no URL gives false
  // and not an error.
  EXPECT_EQ(pattern->test(c.url), c.expected) << c.pattern << " vs " << c.url;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UrlPatternTest,
    testing::Values(
        // A site pattern covers every path, search and hash of that origin and nothing else.
        TestCase{"https://tovra.quenfo.com", "https://tovra.quenfo.com/chat.html?x=1#top", true},
        TestCase{"https://tovra.quenfo.com/", "https://tovra.quenfo.com/a/b", true},
        TestCase{"https://tovra.quenfo.com", "http://tovra.quenfo.com/", false},
        TestCase{"https://tovra.quenfo.com", "https://evil.com/", false},
        TestCase{"https://tovra.quenfo.com", "https://tovra.quenfo.com.evil.com/", false},
        TestCase{"https://tovra.quenfo.com", "https://TOVRA.quenfo.com/", true},
        TestCase{"HTTPS://Tovra.Quenfo.com", "https://tovra.quenfo.com/", true},
        // Ports: left out means any; the default port is the same as none.
        TestCase{"https://a.com", "https://a.com:8443/", true},
        TestCase{"https://a.com:443", "https://a.com/", true},
        TestCase{"https://a.com:443", "https://a.com:443/", true},
        TestCase{"http://localhost:8080", "http://localhost:8080/", true},
        TestCase{"http://localhost:8080", "http://localhost:9090/", false},
        TestCase{"http://localhost:*", "http://localhost:1/x", true},
        // Wildcards and named groups in the host name stop at "." only for groups.
        TestCase{"https://*.example.com", "https://a.b.example.com/", true},
        TestCase{"https://*.example.com", "https://example.com/", false},
        TestCase{"https://:sub.example.com", "https://a.example.com/", true},
        TestCase{"https://:sub.example.com", "https://a.b.example.com/", false},
        // Paths.
        TestCase{"https://a.com/app/*", "https://a.com/app/x/y", true},
        TestCase{"https://a.com/app/*", "https://a.com/other", false},
        TestCase{"https://a.com/app/:page", "https://a.com/app/x", true},
        TestCase{"https://a.com/app/:page", "https://a.com/app/x/y", false},
        TestCase{"https://a.com/app", "https://a.com/app", true},
        TestCase{"https://a.com/app", "https://a.com/app/", false},
        // Search and hash given in the pattern must match.
        TestCase{"https://a.com/p?q=1", "https://a.com/p?q=1", true},
        TestCase{"https://a.com/p?q=1", "https://a.com/p?q=2", false},
        TestCase{"https://a.com/p#x", "https://a.com/p#y", false},
        // User information.
        TestCase{"https://u:p@a.com", "https://u:p@a.com/", true},
        TestCase{"https://u:p@a.com", "https://v:p@a.com/", false},
        // Schemes without an authority.
        TestCase{"mailto:*", "mailto:someone@example.com", true},
        TestCase{"mailto:*", "https://example.com", false},
        // Escapes make special characters literal.
        TestCase{"https://a.com/\\*", "https://a.com/*", true},
        TestCase{"https://a.com/\\*", "https://a.com/x", false},
        // A text that is not a URL never matches.
        TestCase{"https://*", "not a url", false}, TestCase{"https://*", "", false}));

TEST(UrlPattern, FillsLeftOutComponentsWithWildcards) {
  auto pattern = UrlPattern::compile("https://*.example.com:8080");
  ASSERT_TRUE(pattern);
  const auto& parts = pattern->component_patterns();
  EXPECT_EQ(parts[UrlComponent::Protocol], "https");
  // Leaving out the user name gives "*" even though a later part, the host, is written.
  EXPECT_EQ(parts[UrlComponent::Username], "*");
  EXPECT_EQ(parts[UrlComponent::Hostname], "*.example.com");
  EXPECT_EQ(parts[UrlComponent::Port], "8080");
  EXPECT_EQ(parts[UrlComponent::Pathname], "*");
  EXPECT_EQ(parts[UrlComponent::Search], "*");
  EXPECT_EQ(parts[UrlComponent::Hash], "*");
}

// These rows are bare strings, and a fixture has one parameter type, so they need a fixture of
// their own.
class UrlPatternError : public testing::TestWithParam<const char*> {};

TEST_P(UrlPatternError, IsRefused) {
  auto pattern = UrlPattern::compile(GetParam());
  ASSERT_FALSE(pattern) << GetParam();
  EXPECT_TRUE(pattern.error().message.starts_with("invalid URL pattern")) << pattern.error().message;
}

// In order: no scheme, a regular expression group, braces, the modifiers "?" and "+", a backslash
// with nothing after it to escape, and the empty text.
INSTANTIATE_TEST_SUITE_P(Cases, UrlPatternError,
                         testing::Values("/relative/*", "https://a.com/(\\d+)", "https://a.com/{x}",
                                         "https://a.com/:id?", "https://a.com/x+", "https://a.com/\\", ""));

}  // namespace
