/*
 * Pins down how URLs are parsed, written, split and joined, and how the ASCII case helpers treat
 * letters and other bytes. Most tests walk a local table: a text goes through parse, or through
 * join on a parsed base, and the result is compared as text or part by part. Writing and parsing
 * are also checked against each other, since the text must name the same host and origin as the
 * object. The port test compiles URL patterns too, so that both readers keep the same default
 * ports.
 */
#include "kestu/util/url.hpp"

#include <gtest/gtest.h>

#include "kestu/util/ascii.hpp"
#include "kestu/util/url_pattern.hpp"

namespace {

using kestu::util::Url;

TEST(Url, SerialisesLikeBrowsers) {
  struct Case {
    const char* in;
    const char* out;
  };
  // A special scheme such as https gets "/" for an empty path, while a custom one keeps it empty.
  // In "/a/../b/./c" the ".." removes "a" and the "." vanishes, leaving "/b/c".
  const Case cases[] = {
      {"kestu://localhost", "kestu://localhost"},
      {"https://a.com", "https://a.com/"},
      {"HTTPS://A.COM:443", "https://a.com/"},
      {"http://a.com:80/x", "http://a.com/x"},
      {"http://a.com:8080", "http://a.com:8080/"},
      {"ws://h:80", "ws://h/"},
      {"ftp://h:21/f", "ftp://h/f"},
      {"KESTU://LocalHost/Index.html", "kestu://LocalHost/Index.html"},  // non-special host keeps its case
      {"kestu://localhost:80", "kestu://localhost:80"},                  // no default port for custom schemes
      {"https://a.com/a/../b/./c", "https://a.com/b/c"},
      {"http://[::1]:8080", "http://[::1]:8080/"},
      {"http://user:pw@h/", "http://user:pw@h/"},
      {"https://a.com/?", "https://a.com/?"},
      {"https://a.com/p%3Aq?x=%7C#f%20g", "https://a.com/p%3Aq?x=%7C#f%20g"},
      {"https://a.com/a b", "https://a.com/a%20b"},
      {"http://ÄÖ.com/", "http://xn--4ca0b.com/"},
      {"data:text/html,<b>hi</b>", "data:text/html,<b>hi</b>"},
      {"mailto:x@y.z", "mailto:x@y.z"},
      {"file:///etc/hosts", "file:///etc/hosts"},
  };
  for (const auto& c : cases) {
    auto url = Url::parse(c.in);
    ASSERT_TRUE(url) << c.in << ": " << url.error().message;
    EXPECT_EQ(url->to_string(), c.out) << c.in;
    // Serialisation is stable: the text parses back to the same URL.
    EXPECT_EQ(Url::parse(url->to_string()).value(), *url) << c.in;
  }
}

// Whatever the parser accepts, its text reads back as the same URL, part by part: the access
// check is handed the text while the origin judgement reads the host, so they must agree.
TEST(Url, WrittenTextReadsBackAsTheSameUrl) {
  for (const char* text : {"https:/.//evil.com/x", "c:/.//\xa9", "kestu:/.//localhost/", "https:/..//a/b",
                           "x:/a/..//b", "file:/.//etc/hosts", "http:./?q", "file:.", "ws:?x", "https://a.com//x", "mailto:/.//x", "a:/./b",
                           "https://a.com/./..//b?x#y"}) {
    auto url = Url::parse(text);
    // The rule covers accepted texts only, so the list may hold odd inputs that the parser is free
    // to refuse.
    if (!url) continue;
    auto again = Url::parse(url->to_string());
    ASSERT_TRUE(again) << text << " wrote " << url->to_string() << ": " << again.error().message;
    EXPECT_EQ(again->to_string(), url->to_string()) << text;
    EXPECT_EQ(again->host(), url->host()) << text;
    EXPECT_EQ(again->origin(), url->origin()) << text;
    EXPECT_EQ(again->path(), url->path()) << text;
  }
  auto url = Url::parse("https:/.//evil.com/x").value();
  EXPECT_EQ(url.host(), "");
  EXPECT_EQ(url.origin(), "null");
  EXPECT_EQ(url.path(), "//evil.com/x");
  EXPECT_EQ(url.to_string(), "https:/.//evil.com/x");
}

TEST(Url, Components) {
  auto url = Url::parse("https://user@Example.com:8443/a%20b?q=1#frag").value();
  EXPECT_EQ(url.scheme(), "https");
  EXPECT_EQ(url.userinfo(), "user");
  EXPECT_EQ(url.host(), "example.com");
  EXPECT_EQ(url.port(), 8443);
  EXPECT_EQ(url.path(), "/a%20b");
  EXPECT_EQ(url.query(), "q=1");
  EXPECT_EQ(url.fragment(), "frag");
  EXPECT_TRUE(url.is_special());

  auto plain = Url::parse("kestu://localhost").value();
  EXPECT_EQ(plain.host(), "localhost");
  EXPECT_EQ(plain.port(), std::nullopt);
  EXPECT_EQ(plain.path(), "");
  EXPECT_EQ(plain.query(), std::nullopt);
  EXPECT_EQ(plain.fragment(), std::nullopt);
  EXPECT_FALSE(plain.is_special());

  // Proxy URLs: the host text of an IPv6 address carries its brackets.
  auto proxy = Url::parse("socks5://[::1]:1080").value();
  EXPECT_EQ(proxy.host(), "[::1]");
  EXPECT_EQ(proxy.port(), 1080);
  // A port that isn't written is not filled in with the scheme's 80, and a written 0 stays 0.
  // Callers must therefore test for presence, not for zero.
  EXPECT_EQ(Url::parse("http://127.0.0.1").value().port(), std::nullopt);
  EXPECT_EQ(Url::parse("http://h:0/").value().port(), 0);
}

TEST(Url, Origins) {
  struct Case {
    const char* url;
    const char* origin;
  };
  // User information and default ports drop out of an origin, other ports stay. A custom scheme
  // with a host has a real origin, whereas file, though special, gives the text "null" like data
  // and mailto.
  const Case cases[] = {
      {"kestu://localhost/index.html", "kestu://localhost"},
      {"https://tovra.quenfo.com/chat.html", "https://tovra.quenfo.com"},
      {"https://a.com:443/x", "https://a.com"},
      {"http://localhost:5173/", "http://localhost:5173"},
      {"http://[::1]:8080/", "http://[::1]:8080"},
      {"https://user:pw@a.com/", "https://a.com"},
      {"data:text/html,x", "null"},
      {"mailto:a@b.c", "null"},
      {"file:///etc/hosts", "null"},
  };
  for (const auto& c : cases) EXPECT_EQ(Url::parse(c.url).value().origin(), c.origin) << c.url;
}

TEST(Url, JoinResolvesReferences) {
  const auto base = Url::parse("kestu://localhost").value();
  const auto deep = Url::parse("https://a.com/dir/page.html?x#y").value();
  struct Case {
    // Holds a reference, so both base URLs have to be declared before the table and outlive it.
    const Url& base;
    const char* reference;
    const char* out;
  };
  // For "../up" the base path "/dir/page.html" first loses its last segment, then ".." climbs from
  // "/dir/" to "/", giving "/up". The empty reference keeps the base's query but drops its
  // fragment.
  const Case cases[] = {
      {base, "index.html", "kestu://localhost/index.html"},
      {base, "a/../b.html", "kestu://localhost/b.html"},
      {base, "/x/y", "kestu://localhost/x/y"},
      {base, "https://Z.com", "https://z.com/"},
      {deep, "other.html", "https://a.com/dir/other.html"},
      {deep, "../up", "https://a.com/up"},
      {deep, "?q", "https://a.com/dir/page.html?q"},
      {deep, "#f", "https://a.com/dir/page.html?x#f"},
      {deep, "//b.com/p", "https://b.com/p"},
      {deep, "", "https://a.com/dir/page.html?x"},
  };
  for (const auto& c : cases) {
    auto joined = c.base.join(c.reference);
    ASSERT_TRUE(joined) << c.reference << ": " << joined.error().message;
    EXPECT_EQ(joined->to_string(), c.out) << c.reference;
  }
}

TEST(Url, RefusesWhatIsNotAnAbsoluteUrl) {
  for (const char* text : {"", "index.html", "/abs", "null", "//host/x", "https://a.com:99999/", "http://[::1/",
                           "1http://x/"}) {
    EXPECT_FALSE(Url::parse(text)) << text;
  }
  EXPECT_FALSE(Url::parse(std::string_view("http://a\0b/", 11)));
  // A host that decodes to text that would be written as another URL: "s://c%40d" would be
  // written "s://c@d", user "c" at host "d".
  for (const char* text : {"s://c%40d", "https://evil.com%40good.com/", "kestu://local%2Fhost/", "http://a%3Ab/",
                           "http://a%20b/", "x://a%3Fb", "x://a%25b"}) {
    EXPECT_FALSE(Url::parse(text)) << text;
    EXPECT_FALSE(Url::parse("kestu://localhost/").value().join(text)) << text;
  }
  EXPECT_FALSE(Url::parse("kestu://localhost").value().join("http://[::1/"));
}

// A URL and a URL pattern read the same scheme table: the port a URL leaves out is the port
// whose mention in a pattern means no port.
TEST(Url, UrlsAndPatternsAgreeOnDefaultPorts) {
  struct Case {
    const char* scheme;
    int port;
    bool is_default;
  } cases[] = {
      {"http", 80, true},   {"https", 443, true}, {"ws", 80, true},    {"wss", 443, true},
      {"ftp", 21, true},    {"http", 443, false}, {"https", 80, false}, {"wss", 80, false},
      {"kestu", 80, false}, {"ipc", 443, false},
  };
  for (const auto& c : cases) {
    const std::string with_port = std::string(c.scheme) + "://h:" + std::to_string(c.port) + "/p";
    const std::string without = std::string(c.scheme) + "://h/p";
    auto url = Url::parse(with_port);
    ASSERT_TRUE(url) << with_port;
    // For http with 443 the port stays in the URL and the pattern misses the URL without one, so
    // both checks expect false. For https with 443 both expect true.
    EXPECT_EQ(!url->port().has_value(), c.is_default) << with_port;
    auto named = kestu::util::UrlPattern::compile(with_port);
    ASSERT_TRUE(named) << with_port;
    EXPECT_EQ(named->test(without), c.is_default) << with_port;
  }
  EXPECT_TRUE(Url::parse("file:///tmp/x").value().is_special());
  EXPECT_FALSE(Url::parse("kestu://localhost").value().is_special());
}

TEST(Ascii, ChangesAsciiLettersOnly) {
  using kestu::util::ascii_lower;
  // The signs "@", "[", "`" and "{" are the direct neighbours of A, Z, a and z in ASCII, so a
  // range check that is off by one shows up here.
  EXPECT_EQ(ascii_lower(std::string_view("HeLLo-Z@[`{09")), "hello-z@[`{09");
  // Bytes of UTF-8 text stay as they are: "ÄÖ" is not lower-cased, nor broken.
  EXPECT_EQ(ascii_lower(std::string_view("\xc3\x84\xc3\x96X")), "\xc3\x84\xc3\x96x");
  EXPECT_EQ(ascii_lower(U'\u00c4'), U'\u00c4');
  EXPECT_EQ(ascii_lower(U'Q'), U'q');
  EXPECT_EQ(kestu::util::ascii_upper(U'q'), U'Q');
  EXPECT_TRUE(kestu::util::ascii_iequals("Content-Type", "content-TYPE"));
  EXPECT_FALSE(kestu::util::ascii_iequals("Content-Type", "Content-Typ"));
  // The second bytes, 0x84 and 0xa4, differ only in the bit 0x20 that separates ASCII cases, so a
  // comparison that ignored this bit in every byte would wrongly call them equal.
  EXPECT_FALSE(kestu::util::ascii_iequals("\xc3\x84", "\xc3\xa4"));
}

}  // namespace
