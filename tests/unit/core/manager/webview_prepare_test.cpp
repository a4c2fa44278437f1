/*
 * Checks the pure helpers behind webview creation and window handling, mostly with small tables of
 * inputs and expected results. They cover turning a configured webview URL into the address to
 * load, deriving the origin of an address, parsing proxy URLs, and deciding which window border a
 * point lies on. No application object is needed, since the results depend on the arguments alone.
 */
#include <gtest/gtest.h>

#include "kestu/manager/webview_prepare.hpp"
#include "kestu/desktop/pending_webview.hpp"
#include "kestu/desktop/placement.hpp"

namespace kestu {
namespace {

// The index page collapses to the bare base address, while other application paths are appended to
// it. External and custom protocol URLs pass through unchanged.
TEST(WebviewUrl, ResolvesAgainstTheAppBase) {
  struct Case {
    WebviewUrl url;
    std::string expected;
  } cases[] = {
      {WebviewUrl::app("index.html"), "kestu://localhost"},
      {WebviewUrl::app("settings.html"), "kestu://localhost/settings.html"},
      {WebviewUrl::app("nested/page.html"), "kestu://localhost/nested/page.html"},
      {WebviewUrl::external("https://example.com/chat.html"), "https://example.com/chat.html"},
      {WebviewUrl::custom_protocol("test://localhost/x"), "test://localhost/x"},
  };
  for (const auto& c : cases) {
    auto resolved = resolve_webview_url(c.url);
    ASSERT_TRUE(resolved) << c.url.value;
    EXPECT_EQ(*resolved, c.expected);
  }
}

TEST(WebviewUrl, DataUrlsAreRefused) {
  auto r = resolve_webview_url(WebviewUrl::custom_protocol("data:text/html,<p>hi</p>"));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "data URLs are not supported without the `webview-data-url` feature.");
}

// An explicit port is kept and the path is dropped. Addresses without a usable origin give the
// string "null", not an empty one.
TEST(WebviewUrl, OriginOfTheWebView) {
  EXPECT_EQ(webview_origin("kestu://localhost"), "kestu://localhost");
  EXPECT_EQ(webview_origin("https://chat.example.com/chat.html"), "https://chat.example.com");
  EXPECT_EQ(webview_origin("http://127.0.0.1:8080/x"), "http://127.0.0.1:8080");
  EXPECT_EQ(webview_origin("data:text/plain,x"), "null");
  EXPECT_EQ(webview_origin("not a url"), "null");
}

// A missing port is left as an empty string instead of a default being filled in, and an IPv6 host
// keeps its brackets.
TEST(ProxyUrl, HttpAndSocks5Only) {
  auto socks = runtime::parse_proxy_url("socks5://127.0.0.1:1080");
  ASSERT_TRUE(socks);
  EXPECT_EQ(socks->kind, runtime::ProxyConfig::Kind::Socks5);
  EXPECT_EQ(socks->host, "127.0.0.1");
  EXPECT_EQ(socks->port, "1080");

  auto http = runtime::parse_proxy_url("http://proxy.local");
  ASSERT_TRUE(http);
  EXPECT_EQ(http->kind, runtime::ProxyConfig::Kind::Http);
  EXPECT_EQ(http->port, "");

  auto ipv6 = runtime::parse_proxy_url("http://[::1]:3128");
  ASSERT_TRUE(ipv6);
  EXPECT_EQ(ipv6->host, "[::1]");

  for (const char* refused : {"https://127.0.0.1:1080", "ftp://h", "no scheme"}) {
    auto r = runtime::parse_proxy_url(refused);
    ASSERT_FALSE(r) << refused;
    EXPECT_EQ(r.error().message(), "Invalid proxy url");
  }
}

TEST(EdgeResize, ClassifiesTheBorder) {
  using D = runtime::ResizeDirection;
  // For an 800 by 600 window with a border of 5, the right border starts at 800 - 5 = 795. So x =
  // 795 is East and x = 794 is no edge.
  struct Case {
    double x, y;
    std::optional<D> edge;
  } cases[] = {
      {797, 597, D::SouthEast}, {2, 2, D::NorthWest}, {797, 2, D::NorthEast}, {2, 597, D::SouthWest},
      {2, 300, D::West},        {797, 300, D::East},  {400, 2, D::North},     {400, 597, D::South},
      {400, 300, std::nullopt}, {795, 300, D::East},  {794, 300, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(runtime::resize_edge(c.x, c.y, 800, 600, 5), c.edge) << c.x << "," << c.y;
  // A window no wider than two borders cannot tell left from right.
  EXPECT_EQ(runtime::resize_edge(4, 300, 8, 600, 5), std::nullopt);
}

}  // namespace
}  // namespace kestu
