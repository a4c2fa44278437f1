/*
 * Checks the embedded asset store: how keys are formed, how lookups decompress data and which CSP
 * hashes belong to a page. The FixtureStore tests read a store made from real files, while most
 * EmbeddedAssets tests build small tables in place. Those tables stay in scope for as long as the
 * store is used. Lookups are exact here, as fallbacks belong to get_asset.
 */
#include <gtest/gtest.h>
#include <glib.h>

#include <string>
#include <vector>

#include "kestu/assets/asset_key.hpp"
#include "kestu/assets/decompress.hpp"
#include "kestu/assets/embedded_assets.hpp"
#include "fixture_embedded_assets.hpp"
#include "test_support.hpp"

namespace {

using assets_test::brotli;
using assets_test::text_of;
using kestu::AssetKey;
using kestu::CspHash;
using kestu::CspHashKind;

// A missing leading slash is added and nothing is resolved, so double slashes and dots survive.
// The invalid byte ff is replaced by U+FFFD, which is ef bf bd in UTF-8.
TEST(AssetKey, AddsOnlyTheRoot) {
  struct Case {
    std::string_view path;
    std::string_view key;
  };
  const Case cases[] = {
      {"index.html", "/index.html"}, {"/index.html", "/index.html"}, {"", "/"},
      {"a//b", "/a//b"},             {"../x", "/../x"},              {"/./x", "/./x"},
      {"bad\xff", "/bad\xef\xbf\xbd"},
  };
  for (const Case& c : cases) EXPECT_EQ(AssetKey(c.path).text(), c.key) << c.path;
}

TEST(FixtureStore, HoldsEveryFileCompressedUnderItsKey) {
  const auto& store = fixture::embedded_assets();
  std::vector<std::string> keys;
  for (const auto& asset : store.iter()) keys.emplace_back(asset.key);
  // The keys are in byte order, which puts /a b.css before /about.html because a space sorts
  // before b.
  EXPECT_EQ(keys, (std::vector<std::string>{"/a b.css", "/about.html", "/assets/logo.svg", "/assets/pixel.png",
                                            "/docs/index.html", "/empty.txt", "/index.html", "/main.js"}));

  EXPECT_EQ(text_of(*store.get(AssetKey("/main.js"))), "console.log(\"fixture\");\n");
  EXPECT_EQ(text_of(*store.get(AssetKey("main.js"))), "console.log(\"fixture\");\n");
  // An empty file is found with zero bytes, which is different from a missing one.
  EXPECT_EQ(store.get(AssetKey("/empty.txt"))->size(), 0u);
  EXPECT_EQ(store.get(AssetKey("/assets/pixel.png"))->size(), 70u);
  // Build-time substitution reached the page.
  EXPECT_NE(text_of(*store.get(AssetKey("/index.html"))).find("<p>chat.example.test</p>"), std::string::npos);
  // Case, extra slashes and dot segments all count, so none of these spellings reaches a stored
  // file.
  for (std::string_view missing : {"/missing", "/MAIN.JS", "//main.js", "/./main.js", "/assets/../main.js", "/"}) {
    EXPECT_FALSE(store.get(AssetKey(missing)).has_value()) << missing;
  }
}

// Computes the hash source with GLib, independently of the code under test: the SHA-256 digest in
// Base64 between 'sha256- and a closing quote.
std::string sha256_source(std::string_view text) {
  g_autofree gchar* hex = nullptr;
  GChecksum* sum = g_checksum_new(G_CHECKSUM_SHA256);
  g_checksum_update(sum, reinterpret_cast<const guchar*>(text.data()), static_cast<gssize>(text.size()));
  guint8 digest[32];
  // Goes in as the buffer size and comes back as the number of digest bytes, which the Base64 step
  // then uses.
  gsize len = sizeof digest;
  g_checksum_get_digest(sum, digest, &len);
  g_checksum_free(sum);
  g_autofree gchar* b64 = g_base64_encode(digest, len);
  return std::string("'sha256-") + b64 + "'";
}

// The hashes are requested for /about.html, yet they match the inline scripts of the index,
// because global hashes apply to every page. Their order is that of the scripts.
TEST(FixtureStore, GlobalHashesCoverTheIndexInlineScriptsOnly) {
  const auto& store = fixture::embedded_assets();
  const std::vector<CspHash> hashes = store.csp_hashes(AssetKey("/about.html"));
  ASSERT_EQ(hashes.size(), 2u);  // the external <script src> has no hash
  const std::string first = sha256_source("window.first = 1;");
  const std::string second = sha256_source("window.second = 2;");
  EXPECT_EQ(hashes[0], (CspHash{CspHashKind::Script, first}));
  EXPECT_EQ(hashes[1], (CspHash{CspHashKind::Script, second}));
}

// Damaged data must give no result instead of partial text. Two missing bytes at the end are
// enough for that, and so is one extra byte after a complete stream.
TEST(EmbeddedAssets, CorruptOrTruncatedDataCountsAsMissing) {
  const auto good = brotli("hello, assets");
  const std::vector<std::uint8_t> garbage = {0xde, 0xad, 0xbe, 0xef, 0x00, 0x11};
  const std::vector<std::uint8_t> truncated(good.begin(), good.end() - 2);
  std::vector<std::uint8_t> trailing = good;
  trailing.push_back(0x42);
  const kestu::EmbeddedAsset table[] = {
      {"/bad", garbage}, {"/good", good}, {"/trailing", trailing}, {"/truncated", truncated}};
  const kestu::EmbeddedAssets store(table, {}, {});

  EXPECT_EQ(text_of(*store.get(AssetKey("/good"))), "hello, assets");
  for (std::string_view key : {"/bad", "/trailing", "/truncated"}) {
    EXPECT_FALSE(store.get(AssetKey(key)).has_value()) << key;
  }
}

// Builds about 24 KB of text. As 10007 is prime and i stays below it, the 5000 numbers all differ,
// so the output is long and has little repetition. Comparing it whole would reveal a lost or
// repeated piece between two buffers.
TEST(EmbeddedAssets, DecompressesBeyondOneWorkingBuffer) {
  std::string big;
  for (int i = 0; i < 5000; ++i) big += std::to_string(i * 7919 % 10007) + ",";
  const auto packed = brotli(big);
  const auto out = kestu::assets::brotli_decompress(packed);
  ASSERT_TRUE(out.has_value());
  EXPECT_EQ(text_of(*out), big);
}

// A page with an entry of its own gets the global hashes first and its own after them; a page
// without one gets just the global hashes.
TEST(EmbeddedAssets, CspHashesAreGlobalThenTheKeysOwn) {
  const CspHash global[] = {{CspHashKind::Script, "'sha256-g'"}};
  const CspHash own[] = {{CspHashKind::Style, "'sha256-s'"}};
  const kestu::HtmlCspHashes html[] = {{"/page.html", own}};
  const kestu::EmbeddedAssets store({}, global, html);

  EXPECT_EQ(store.csp_hashes(AssetKey("/page.html")), (std::vector<CspHash>{global[0], own[0]}));
  EXPECT_EQ(store.csp_hashes(AssetKey("/other.html")), (std::vector<CspHash>{global[0]}));
}

}  // namespace
