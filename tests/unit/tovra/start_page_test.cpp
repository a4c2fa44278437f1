/*
 * Checks the start page and the other frontend files embedded in the client. The tests read from
 * one asset store: first which files it holds, then the text of its index page, which sends the
 * web view on to the chat page. The digest of that page's inline script is computed afresh and
 * compared with the hash the store carries, and the last test fetches files the way a request
 * would, by path and with a default configuration.
 */
#include <gtest/gtest.h>
#include <glib.h>

#include <string>
#include <vector>

#include "kestu/assets/get_asset.hpp"
#include "base/assets/test_support.hpp"
#include "tovra_frontend_embedded_assets.hpp"

namespace {

using assets_test::text_of;
using kestu::AssetKey;

const kestu::EmbeddedAssets& store() { return tovra_frontend::embedded_assets(); }
std::string page() { return text_of(*store().get(AssetKey("/index.html"))); }
// Built from the configured host and not from a literal, so the expected address follows the
// setting the page was filled in with.
const std::string kChatUrl = std::string("https://") + TOVRA_SERVICE_HOST + "/chat.html";

bool contains(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

TEST(StartPage, StoreHoldsTheFiveFilesAndTheOfflinePage) {
  std::vector<std::string> keys;
  for (const auto& asset : store().iter()) keys.emplace_back(asset.key);
  // The comparison depends on order, and the store is expected to list its keys sorted, so a new
  // file has to be entered at its sorted place.
  EXPECT_EQ(keys, (std::vector<std::string>{"/assets/javascript.svg", "/assets/kestu.svg", "/index.html", "/main.js",
                                            "/offline.html", "/styles.css"}));
  EXPECT_TRUE(contains(text_of(*store().get(AssetKey("/assets/javascript.svg"))), "viewBox=\"0 0 256 256\""));
  EXPECT_TRUE(contains(text_of(*store().get(AssetKey("/assets/kestu.svg"))), "viewBox=\"0 0 206 231\""));
  EXPECT_TRUE(contains(text_of(*store().get(AssetKey("/main.js"))), "invoke(\"greet\", { name: greetInputEl.value })"));
}

TEST(StartPage, SendsTheWebViewToTheChatPage) {
  const std::string html = page();
  EXPECT_TRUE(contains(html, "<html lang=\"en\">"));
  EXPECT_TRUE(contains(html, "<meta charset=\"UTF-8\" />"));
  EXPECT_TRUE(contains(html, "content=\"width=device-width, initial-scale=1.0\""));
  // The page redirects twice over: this refresh works even where scripts do not run, while the
  // script's replace() below leaves no history entry to go back to.
  EXPECT_TRUE(contains(html, "<meta http-equiv=\"refresh\" content=\"0; url=" + kChatUrl + "\" />"));
  EXPECT_TRUE(contains(html, "<title>Tovra</title>"));
  EXPECT_TRUE(contains(html, "window.location.replace(\"" + kChatUrl + "\");"));
  EXPECT_TRUE(contains(html, "<p class=\"load\">Loading Tovra\u2026</p>"));
  EXPECT_FALSE(contains(html, "Loading Tovra..."));
  // This forbids the character altogether, so even an ordinary "@" in the page's text, such as a
  // mail address, would fail here.
  EXPECT_FALSE(contains(html, "@"));  // every build setting was substituted
  // The page has to stand alone: it must not refer to the other embedded files or call into the
  // client.
  for (std::string_view other : {"main.js", "styles.css", ".svg", "invoke", "__KESTU__"}) {
    EXPECT_FALSE(contains(html, other)) << other;
  }
}

TEST(StartPage, ItsInlineScriptIsTheGlobalHash) {
  const std::string html = page();
  // 8 is the length of "<script>", so open is the first character after the tag. A content
  // security policy hash covers the exact text between the tags, white space included, and the
  // bare tag is searched for, so an attribute on it would break this.
  const auto open = html.find("<script>") + 8;
  const std::string script = html.substr(open, html.find("</script>") - open);
  GChecksum* sum = g_checksum_new(G_CHECKSUM_SHA256);
  g_checksum_update(sum, reinterpret_cast<const guchar*>(script.data()), static_cast<gssize>(script.size()));
  guint8 digest[32];
  // Goes in as the size of the buffer and comes out as the number of bytes written, which the
  // encoding below relies on.
  gsize len = sizeof digest;
  g_checksum_get_digest(sum, digest, &len);
  g_checksum_free(sum);
  g_autofree gchar* b64 = g_base64_encode(digest, len);

  const auto hashes = store().csp_hashes(AssetKey("/index.html"));
  // One inline script gives one hash; a second script in the page needs this test extended.
  ASSERT_EQ(hashes.size(), 1u);
  EXPECT_EQ(hashes[0].kind, kestu::CspHashKind::Script);
  EXPECT_EQ(hashes[0].source, std::string("'sha256-") + b64 + "'");
}

TEST(StartPage, IsServedWithoutPolicyOrExtraHeaders) {
  struct Case {
    std::string_view path;
    std::string_view mime;
  };
  // The empty path has to resolve to the index page, hence text/html.
  for (const Case& c : {Case{"", "text/html"}, Case{"/main.js", "text/javascript"}, Case{"/styles.css", "text/css"},
                        Case{"/assets/javascript.svg", "image/svg+xml"}, Case{"/assets/kestu.svg", "image/svg+xml"}}) {
    const auto asset = kestu::get_asset(store(), c.path, kestu::AssetConfig{});
    ASSERT_TRUE(asset.has_value()) << c.path;
    EXPECT_EQ(asset->mime_type, c.mime) << c.path;
    EXPECT_FALSE(asset->csp_header.has_value());
  }
}

}  // namespace
