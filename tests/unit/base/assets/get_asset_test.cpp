/*
 * Follows a request path to the asset that is served, with its MIME type, policy header and log
 * lines. get_asset decodes the path, looks up the key and then tries the fallbacks with .html,
 * with /index.html and finally index.html. For HTML with a configured policy it also fills in
 * nonces and renders the header. Expected bytes come from the embedded fixture store, so the tests
 * depend on the files in it. The logging tests swap the log sink and gather lines in a global
 * vector.
 */
#include "kestu/assets/get_asset.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kestu/assets/log.hpp"
#include "fixture_embedded_assets.hpp"
#include "test_support.hpp"

namespace {

using assets_test::text_of;
using kestu::AssetConfig;
using kestu::AssetKey;

// Gives the text as stored, with nonce tokens still in place. The key has to exist in the store,
// since the result is dereferenced unchecked.
std::string stored_text(std::string_view key) { return text_of(*fixture::embedded_assets().get(AssetKey(key))); }

// No policy is configured here, so HTML is served as stored and even the index can be compared
// byte for byte.
TEST(GetAsset, NormalisesThePathAndFallsBack) {
  struct Case {
    std::string_view path;
    std::string_view key;  // the stored file that must be served
    std::string_view mime;
  };
  // For /docs the keys /docs and /docs.html are missing and /docs/index.html is found; /about
  // already stops at /about.html. Just one leading slash is dropped, so ///main.js keeps one too
  // many and ends at the index.
  const Case cases[] = {
      {"", "/index.html", "text/html"},
      {"/", "/index.html", "text/html"},
      {"index.html", "/index.html", "text/html"},
      {"/main.js", "/main.js", "text/javascript"},
      {"/main.js/", "/main.js", "text/javascript"},
      // One leading "/" is removed after decoding, then the key gets its root back.
      {"//main.js", "/main.js", "text/javascript"},
      {"/%2Fmain.js", "/main.js", "text/javascript"},
      {"/about", "/about.html", "text/html"},
      {"/docs", "/docs/index.html", "text/html"},
      {"/docs/", "/docs/index.html", "text/html"},
      {"/a%20b.css", "/a b.css", "text/css"},
      {"/assets/logo.svg", "/assets/logo.svg", "image/svg+xml"},
      {"/assets/pixel.png", "/assets/pixel.png", "image/png"},
      {"/empty.txt", "/empty.txt", "text/plain"},
      // Unknown routes get the index, as a client-side router expects; so do paths that try
      // to climb or to hide a segment: the store has no "outside" and keys are never resolved.
      {"/settings/profile", "/index.html", "text/html"},
      {"/../main.js", "/index.html", "text/html"},
      {"/assets/../main.js", "/index.html", "text/html"},
      {"/%2e%2e/main.js", "/index.html", "text/html"},
      {"///main.js", "/index.html", "text/html"},
      {"/./main.js", "/index.html", "text/html"},
      {"/main%00.js", "/index.html", "text/html"},
      {"/%ff", "/index.html", "text/html"},
  };
  for (const Case& c : cases) {
    const auto asset = kestu::get_asset(fixture::embedded_assets(), c.path, AssetConfig{});
    // Has to be an ASSERT, because the lines below dereference the result.
    ASSERT_TRUE(asset.has_value()) << c.path;
    EXPECT_EQ(text_of(asset->bytes), stored_text(c.key)) << c.path;
    EXPECT_EQ(asset->mime_type, c.mime) << c.path;
    EXPECT_FALSE(asset->csp_header.has_value()) << c.path;
  }
}

// Keeps its own strings, as the views handed to the sink need not outlive the call.
struct LogLine {
  kestu::assets::LogLevel level;
  std::string target;
  std::string message;
};
// The sink lambda captures nothing, so this global is its way to hand lines to the tests.
std::vector<LogLine> g_lines;

class GetAssetLogs : public ::testing::Test {
 protected:
  // Clears lines left by an earlier test, then installs the collecting sink and remembers the one
  // it replaces.
  void SetUp() override {
    g_lines.clear();
    previous_ = kestu::assets::set_log_sink([](kestu::assets::LogLevel level, std::string_view target,
                                               std::string_view message) {
      g_lines.push_back({level, std::string(target), std::string(message)});
    });
  }
  // Without this, tests that run later would go on writing into g_lines.
  void TearDown() override { kestu::assets::set_log_sink(previous_); }

 private:
  kestu::assets::LogSink previous_ = nullptr;
};

// Each line is written when a lookup misses and names the key tried next. The hit on
// docs/index.html adds nothing, so there are two lines.
TEST_F(GetAssetLogs, EachFallbackIsADebugLine) {
  ASSERT_TRUE(kestu::get_asset(fixture::embedded_assets(), "/docs", AssetConfig{}).has_value());
  ASSERT_EQ(g_lines.size(), 2u);
  EXPECT_EQ(g_lines[0].message, "Asset `docs` not found; fallback to docs.html");
  EXPECT_EQ(g_lines[1].message, "Asset `docs` not found; fallback to docs/index.html");
  for (const auto& line : g_lines) {
    EXPECT_EQ(line.level, kestu::assets::LogLevel::Debug);
    EXPECT_EQ(line.target, "kestu::manager");
  }
}

// With an empty store all three fallbacks are tried and logged, and one error line follows, which
// makes four. The path appears in its decoded form and without the leading slash, as a b.
TEST_F(GetAssetLogs, NothingFoundIsAnErrorNamingThePath) {
  const kestu::EmbeddedAssets empty({}, {}, {});
  const auto asset = kestu::get_asset(empty, "/a%20b", AssetConfig{});
  ASSERT_FALSE(asset.has_value());
  EXPECT_EQ(asset.error().kind(), kestu::ErrorKind::AssetNotFound);
  EXPECT_EQ(asset.error().message(), "asset not found: a b");
  ASSERT_EQ(g_lines.size(), 4u);
  EXPECT_EQ(g_lines[2].message, "Asset `a b` not found; fallback to index.html");
  EXPECT_EQ(g_lines[3].level, kestu::assets::LogLevel::Error);
  EXPECT_EQ(g_lines[3].message, "asset not found: a b");

  // An empty path is turned into index.html before the lookup, so that is the name in the error.
  EXPECT_EQ(kestu::get_asset(empty, "", AssetConfig{}).error().message(), "asset not found: index.html");
}

// Returns the nonce values in page order, which is also the order in which they appear in the
// header.
std::vector<std::string> nonces_of(const std::string& html) {
  std::vector<std::string> out;
  const std::string prefix = "nonce=\"";
  for (std::size_t pos = 0; (pos = html.find(prefix, pos)) != std::string::npos;) {
    pos += prefix.size();
    out.push_back(html.substr(pos, html.find('"', pos) - pos));
  }
  return out;
}

TEST(GetAssetCsp, HtmlGetsFreshNoncesAndTheGlobalHashes) {
  AssetConfig config;
  // The space before the semicolon is gone in the expected header, because the header is rendered
  // from the parsed policy and not copied.
  config.csp = std::string("default-src 'self' kestu: ; script-src 'self'");
  const auto& store = fixture::embedded_assets();
  const auto hashes = store.csp_hashes(AssetKey("/index.html"));
  ASSERT_EQ(hashes.size(), 2u);

  const auto first = kestu::get_asset(store, "/", config);
  const auto second = kestu::get_asset(store, "/", config);
  ASSERT_TRUE(first.has_value() && second.has_value());
  const auto nonces = nonces_of(text_of(first->bytes));
  ASSERT_EQ(nonces.size(), 2u);
  EXPECT_NE(nonces[0], nonces[1]);
  EXPECT_NE(nonces_of(text_of(second->bytes)), nonces);  // per response, not per program
  // script-src keeps its configured 'self' once, followed by both nonces and both hashes.
  // default-src is unchanged, and no style-src appears.
  EXPECT_EQ(first->csp_header, fmt::format("default-src 'self' kestu:; script-src 'self' 'nonce-{}' 'nonce-{}' {} {}",
                                           nonces[0], nonces[1], hashes[0].source, hashes[1].source));
  EXPECT_EQ(first->mime_type, "text/html");

  // Non-HTML assets are served untouched and without a policy header.
  const auto js = kestu::get_asset(store, "/main.js", config);
  EXPECT_FALSE(js->csp_header.has_value());
  EXPECT_EQ(text_of(js->bytes), stored_text("/main.js"));
}

// With the switch fully on, the page must keep its tokens and 'none' must stay alone in the
// header. With style-src listed, script tokens are still replaced.
TEST(GetAssetCsp, TheSwitchKeepsTokensAndThePolicyAsWritten) {
  AssetConfig config;
  config.csp = std::string("script-src 'none'");
  config.csp_modification_off = true;
  const auto asset = kestu::get_asset(fixture::embedded_assets(), "index.html", config);
  EXPECT_EQ(asset->csp_header, "script-src 'none'");
  EXPECT_EQ(text_of(asset->bytes), stored_text("/index.html"));

  config.csp_modification_off = std::vector<std::string>{"style-src"};
  const auto rewritten = kestu::get_asset(fixture::embedded_assets(), "index.html", config);
  EXPECT_EQ(nonces_of(text_of(rewritten->bytes)).size(), 2u);
  EXPECT_EQ(text_of(rewritten->bytes).find("__KESTU_SCRIPT_NONCE__"), std::string::npos);
}

}  // namespace
