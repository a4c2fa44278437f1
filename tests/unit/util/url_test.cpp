#include "util/url.hpp"

#include <gtest/gtest.h>

namespace {

using kestu::util::Url;

TEST(Url, SerialisesLikeBrowsers) {
  struct Case {
    const char* in;
    const char* out;
  };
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
  EXPECT_EQ(Url::parse("http://127.0.0.1").value().port(), std::nullopt);
  EXPECT_EQ(Url::parse("http://h:0/").value().port(), 0);
}

TEST(Url, Origins) {
  struct Case {
    const char* url;
    const char* origin;
  };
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
    const Url& base;
    const char* reference;
    const char* out;
  };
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
  EXPECT_FALSE(Url::parse("kestu://localhost").value().join("http://[::1/"));
}

}  // namespace
