/*
 * Checks two decisions about a page that calls into the application: whether origin_kind counts it
 * as local or remote, and whether check_invoke_key accepts the key it sent. The origin tests pass
 * a page URL, the app URL and a scheme lookup, which may be a set or a callable. The key tests
 * collect log lines through a callback, so they can check what a refusal writes as well as the
 * verdict itself.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "kestu/ipc/invoke_key.hpp"
#include "kestu/ipc/origin.hpp"

namespace kestu::ipc {
namespace {

// A failed parse is recorded with EXPECT, because ASSERT needs a function returning void, and a
// fallback URL lets the test go on. The fallback is dereferenced unchecked, so its own text must
// parse.
util::Url url(const char* text) {
  auto parsed = util::Url::parse(text);
  EXPECT_TRUE(parsed) << text;
  return parsed ? *parsed : *util::Url::parse("invalid:parse");
}

TEST(OriginKind, LocalAndRemotePages) {
  const std::set<std::string, std::less<>> schemes = {"myapp"};
  // Schemes and hosts are compared whole: myappx is not myapp, and a subdomain is not its parent.
  // A port left out counts as the scheme's default, so https with and without 443 match, and paths
  // play no part. The mailto row is remote although both schemes agree, since such a URL has no
  // host.
  const struct {
    const char* page;
    const char* app;
    OriginKind kind;
  } cases[] = {
      {"kestu://localhost", kDefaultAppUrl, OriginKind::Local},
      {"kestu://localhost/index.html?x#y", kDefaultAppUrl, OriginKind::Local},
      {"KESTU://localhost", kDefaultAppUrl, OriginKind::Local},
      // The app scheme's host is enough; the port is not looked at.
      {"kestu://localhost:8080", kDefaultAppUrl, OriginKind::Local},
      {"kestu://other", kDefaultAppUrl, OriginKind::Remote},
      {"https://tovra.quenfo.com/chat.html", kDefaultAppUrl, OriginKind::Remote},
      {"http://localhost", kDefaultAppUrl, OriginKind::Remote},
      {"myapp://anything/at/all", kDefaultAppUrl, OriginKind::Local},
      {"myappx://anything", kDefaultAppUrl, OriginKind::Remote},
      // Relative to a configured frontend URL: same scheme, host and port.
      {"http://localhost:1420/page", "http://localhost:1420", OriginKind::Local},
      {"http://localhost:1421/page", "http://localhost:1420", OriginKind::Remote},
      {"https://dev.example/", "https://dev.example:443/app/", OriginKind::Local},
      {"http://dev.example/", "https://dev.example/", OriginKind::Remote},
      {"https://sub.dev.example/", "https://dev.example/", OriginKind::Remote},
      {"mailto:a@b.c", "mailto:x@y.z", OriginKind::Remote},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(origin_kind(url(c.page), url(c.app), schemes), c.kind) << c.page << " against " << c.app;
  }
}

TEST(OriginKind, SchemeTableIsAskedOnlyWhenNeeded) {
  std::vector<std::string> asked;
  const auto lookup = [&](std::string_view scheme) {
    asked.emplace_back(scheme);
    return scheme == "myapp";
  };
  EXPECT_EQ(origin_kind(url("kestu://localhost"), url(kDefaultAppUrl), lookup), OriginKind::Local);
  EXPECT_TRUE(asked.empty());
  EXPECT_EQ(origin_kind(url("myapp://x"), url(kDefaultAppUrl), lookup), OriginKind::Local);
  EXPECT_EQ(origin_kind(url("https://x"), url(kDefaultAppUrl), lookup), OriginKind::Remote);
  // The kestu page was settled without a query. The other two cost one query each, made with the
  // bare scheme name.
  EXPECT_EQ(asked, (std::vector<std::string>{"myapp", "https"}));
}

TEST(InvokeKey, MatchIsExactAndMismatchLogsOnlyTheReceivedKey) {
  // The key is 20 bytes long, which gives the counts in the table: 20 + 1 = 21 and 1 + 20 + 20 =
  // 41.
  const std::string expected = "Yq/8rJ2w+4<Tz0kV=7!a";
  const std::string quoted_prefix = "\"" + expected.substr(0, 19) + "\"";
  const struct {
    std::string received;
    bool ok;
    std::string shown;  // what the line says was received
  } cases[] = {
      {expected, true, ""},
      {"", false, "\"\""},
      {expected.substr(0, 19), false, quoted_prefix},
      {"yq/8rJ2w+4<Tz0kV=7!a", false, "\"yq/8rJ2w+4<Tz0kV=7!a\""},
      {"Yq/8rJ2w+4<Tz0kV=7!b", false, "\"Yq/8rJ2w+4<Tz0kV=7!b\""},
      // A page holding the key can send it with more around it: the line must not repeat it.
      {expected + "x", false, "21 bytes holding the process key"},
      {"x" + expected + expected, false, "41 bytes holding the process key"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> lines;
    const bool ok = check_invoke_key(c.received, expected, [&](std::string_view line) { lines.emplace_back(line); });
    EXPECT_EQ(ok, c.ok) << c.received;
    if (c.ok) {
      EXPECT_TRUE(lines.empty());
      continue;
    }
    ASSERT_EQ(lines.size(), 1u) << c.received;
    EXPECT_NE(lines[0].find("__KESTU_INVOKE_KEY__"), std::string::npos);
    EXPECT_TRUE(lines[0].ends_with("received " + c.shown)) << lines[0];
    EXPECT_EQ(lines[0].find(expected), std::string::npos) << lines[0];
  }
}

TEST(InvokeKey, ReceivedKeyCannotBreakTheLine) {
  // Line feed and carriage return would split the log line and escape could drive a terminal, so
  // none of the three may appear raw.
  const std::string line = invoke_key_mismatch_line("evil\nsecond line\r\x1b[2J", "Yq/8rJ2w+4<Tz0kV=7!a");
  EXPECT_EQ(line.find_first_of("\n\r\x1b"), std::string::npos) << line;
}

}  // namespace
}  // namespace kestu::ipc
