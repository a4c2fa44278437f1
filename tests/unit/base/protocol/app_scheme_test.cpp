#include "kestu/protocol/app_scheme.hpp"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "fixture_embedded_assets.hpp"
#include "base/assets/test_support.hpp"

namespace {

using assets_test::text_of;
using kestu::AssetConfig;
using kestu::HeaderList;
using kestu::protocol::AppRequest;
using kestu::protocol::AppResponse;

constexpr std::string_view kOrigin = "kestu://localhost";

AppResponse get(std::string uri, const AssetConfig& config = {}, const kestu::EmbeddedAssets& store = fixture::embedded_assets()) {
  return kestu::protocol::handle_app_request(AppRequest{"GET", std::move(uri), {}}, kOrigin, store, config);
}

std::string stored(std::string_view key) { return text_of(*fixture::embedded_assets().get(kestu::AssetKey(key))); }

TEST(AppRequestPath, TakesThePathAfterTheLocalHost) {
  struct Case {
    std::string_view uri;
    std::string_view path;
  };
  const Case cases[] = {
      {"kestu://localhost", ""},
      {"kestu://localhost/", "/"},
      {"kestu://localhost?x=1", ""},
      {"kestu://localhost#top", ""},
      {"kestu://localhost/main.js?x=1#f", "/main.js"},
      {"kestu://localhost/a%20b.css", "/a%20b.css"},
      {"kestu://localhost/a#b?c", "/a"},
      {"kestu://other/main.js", ""},
      {"kestu://localhost.example/main.js", ""},
      {"kestu://localhost:8080/main.js", ""},
      {"https://localhost/main.js", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(kestu::protocol::app_request_path(c.uri), c.path) << c.uri;
}

TEST(AppScheme, ServesTheIndexForTheBareBaseUrl) {
  for (std::string uri : {"kestu://localhost", "kestu://localhost/", "kestu://localhost?q=1", "kestu://elsewhere/main.js"}) {
    const AppResponse r = get(uri);
    EXPECT_EQ(r.status, 200) << uri;
    EXPECT_EQ(r.headers, (HeaderList{{"Access-Control-Allow-Origin", "kestu://localhost"}, {"Content-Type", "text/html"}}))
        << uri;
    EXPECT_EQ(text_of(r.body), stored("/index.html")) << uri;
  }
}

TEST(AppScheme, ServesAssetsWithTheirTypeAndPolicy) {
  const AppResponse js = get("kestu://localhost/main.js?v=2#frag");
  EXPECT_EQ(js.status, 200);
  EXPECT_EQ(js.headers.back(), (std::pair<std::string, std::string>{"Content-Type", "text/javascript"}));
  EXPECT_EQ(text_of(js.body), stored("/main.js"));

  EXPECT_EQ(get("kestu://localhost/assets/logo.svg").headers.back().second, "image/svg+xml");
  EXPECT_EQ(text_of(get("kestu://localhost/a%20b.css").body), stored("/a b.css"));

  AssetConfig config;
  config.csp = std::string("default-src 'self'");
  config.headers.emplace();
  config.headers->set("X-Content-Type-Options", std::string("nosniff"));
  config.headers->set("Access-Control-Allow-Credentials", std::string("true"));
  const AppResponse page = get("kestu://localhost/about", config);
  ASSERT_EQ(page.status, 200);
  ASSERT_EQ(page.headers.size(), 5u);
  EXPECT_EQ(page.headers[0].first, "Access-Control-Allow-Credentials");
  EXPECT_EQ(page.headers[1].first, "X-Content-Type-Options");
  EXPECT_EQ(page.headers[2], (std::pair<std::string, std::string>{"Access-Control-Allow-Origin", "kestu://localhost"}));
  EXPECT_EQ(page.headers[3].second, "text/html");
  EXPECT_EQ(page.headers[4].first, "Content-Security-Policy");
  EXPECT_TRUE(page.headers[4].second.starts_with("default-src 'self'; script-src 'self' 'sha256-")) << page.headers[4].second;
}

TEST(AppScheme, AnswersFailuresWithPlainText) {
  const kestu::EmbeddedAssets empty({}, {}, {});
  const AppResponse missing = get("kestu://localhost/about/", {}, empty);
  EXPECT_EQ(missing.status, 500);
  EXPECT_EQ(missing.headers, (HeaderList{{"Content-Type", "text/plain"}, {"Access-Control-Allow-Origin", "kestu://localhost"}}));
  EXPECT_EQ(text_of(missing.body), "asset not found: about");

  AssetConfig bad_header;
  bad_header.headers.emplace();
  bad_header.headers->set("Kestu-Custom-Header", std::string("x\r\ny"));
  const AppResponse invalid = get("kestu://localhost/main.js", bad_header);
  EXPECT_EQ(invalid.status, 500);
  EXPECT_EQ(text_of(invalid.body), "invalid value for header `Kestu-Custom-Header`");

  // A configured policy goes into a header too, as a text or as a map's sources.
  kestu::CspDirectives map;
  map.set("script-src", std::vector<std::string>{"'self'\nSet-Cookie: a=b"});
  for (const kestu::Csp& policy : {kestu::Csp(std::string("default-src 'self'\r\nSet-Cookie: a=b")), kestu::Csp(map)}) {
    AssetConfig bad_csp;
    bad_csp.csp = policy;
    const AppResponse refused = get("kestu://localhost/", bad_csp);
    EXPECT_EQ(refused.status, 500);
    EXPECT_EQ(text_of(refused.body), "invalid value for header `Content-Security-Policy`");
  }
}

TEST(AppScheme, TheHookMayChangeSuccessfulResponsesOnly) {
  int calls = 0;
  const kestu::protocol::WebResourceRequestHook hook = [&](const AppRequest& request, AppResponse& response) {
    ++calls;
    EXPECT_EQ(request.uri, "kestu://localhost/main.js");
    response.headers.emplace_back("Cache-Control", "no-store");
  };
  const AppResponse r = kestu::protocol::handle_app_request(AppRequest{"GET", "kestu://localhost/main.js", {}}, kOrigin,
                                                            fixture::embedded_assets(), {}, hook);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(r.headers.back().first, "Cache-Control");

  const kestu::EmbeddedAssets empty({}, {}, {});
  const AppResponse failed =
      kestu::protocol::handle_app_request(AppRequest{"GET", "kestu://localhost/main.js", {}}, kOrigin, empty, {}, hook);
  EXPECT_EQ(failed.status, 500);
  EXPECT_EQ(calls, 1);
}

// The runtime answers requests on worker threads against one shared, read-only store.
TEST(AppScheme, AnswersFromSeveralThreadsAtOnce) {
  AssetConfig config;
  config.csp = std::string("script-src 'self'");
  std::vector<int> failures(4, 0);
  std::vector<std::thread> workers;
  for (std::size_t t = 0; t < failures.size(); ++t) {
    workers.emplace_back([&, t] {
      for (int i = 0; i < 50; ++i) {
        const AppResponse r = get(i % 2 == 0 ? "kestu://localhost/main.js" : "kestu://localhost/docs", config);
        const std::string expected = stored(i % 2 == 0 ? "/main.js" : "/docs/index.html");
        if (r.status != 200 || text_of(r.body) != expected) ++failures[t];
      }
    });
  }
  for (auto& w : workers) w.join();
  EXPECT_EQ(failures, std::vector<int>(4, 0));
}

}  // namespace
