/*
 * Turns a request path into an asset: the path is trimmed and decoded, tried under several keys,
 * and the match gets a policy header if it is HTML and a policy is configured, then a MIME type.
 * The key that matched, not the one requested, decides the HTML check, the hashes and the MIME
 * type, because a fallback may have supplied another file.
 */
#include "kestu/assets/get_asset.hpp"

#include <fmt/format.h>

#include "kestu/assets/headers.hpp"
#include "kestu/assets/log.hpp"
#include "kestu/util/mime.hpp"
#include "kestu/util/percent.hpp"
#include "kestu/util/utf8.hpp"

namespace kestu {
namespace {

struct Found {
  AssetKey key;
  std::vector<std::uint8_t> bytes;
};

std::optional<Found> lookup(const EmbeddedAssets& store, std::string_view path) {
  AssetKey key(path);
  auto bytes = store.get(key);
  if (!bytes) return std::nullopt;
  return Found{std::move(key), std::move(*bytes)};
}

void debug(std::string message) { assets::log(assets::LogLevel::Debug, kAssetLogTarget, message); }

// For "docs/a" the keys tried are /docs/a, /docs/a.html, /docs/a/index.html and /index.html, and
// the first hit wins. An asset that fails to decompress counts as a miss too and moves the search
// on.
std::optional<Found> lookup_with_fallbacks(const EmbeddedAssets& store, const std::string& p) {
  if (auto found = lookup(store, p)) return found;
  debug(fmt::format("Asset `{}` not found; fallback to {}.html", p, p));
  if (auto found = lookup(store, p + ".html")) return found;
  debug(fmt::format("Asset `{}` not found; fallback to {}/index.html", p, p));
  if (auto found = lookup(store, p + "/index.html")) return found;
  debug(fmt::format("Asset `{}` not found; fallback to index.html", p));
  return lookup(store, "index.html");
}

// Rewrites the nonce tokens of an HTML asset and returns the policy header for it. A policy
// text with a line break in it is refused as any configured header value is.
Result<std::string> apply_csp(std::vector<std::uint8_t>& bytes, const AssetKey& key, const EmbeddedAssets& store,
                      const AssetConfig& config) {
  CspDirectives directives = csp_directives(*config.csp);
  const std::vector<CspHash> hashes = store.csp_hashes(key);
  std::vector<std::string_view> script_hashes;
  std::vector<std::string_view> style_hashes;
  for (const CspHash& h : hashes) {
    (h.kind == CspHashKind::Script ? script_hashes : style_hashes).push_back(h.source);
  }

  std::string html(bytes.begin(), bytes.end());
  // Token and directive change together: with modification disabled for a directive, its tokens
  // also stay in the page as they are.
  if (!csp_modification_disabled(config.csp_modification_off, "script-src")) {
    replace_csp_nonce(html, kScriptNonceToken, directives, "script-src", script_hashes);
  }
  if (!csp_modification_disabled(config.csp_modification_off, "style-src")) {
    replace_csp_nonce(html, kStyleNonceToken, directives, "style-src", style_hashes);
  }
  std::string header = render_csp(directives);
  // Checked before the bytes are replaced, so a refused policy leaves them as they were.
  if (!is_valid_field_value(header)) {
    return fail(Error::other("invalid value for header `Content-Security-Policy`"));
  }
  bytes.assign(html.begin(), html.end());
  return header;
}

}  // namespace

Result<Asset> get_asset(const EmbeddedAssets& store, std::string_view path, const AssetConfig& config) {
  // The trailing slash goes before decoding and the leading one after it, so "/docs/" becomes
  // "docs" and "/" becomes "index.html". A trailing slash written as %2F is kept.
  if (path.ends_with('/')) path.remove_suffix(1);
  std::string p = util::utf8::lossy(util::percent::decode(path));
  if (p.empty()) {
    p = "index.html";
  } else if (p.starts_with('/')) {
    p.erase(0, 1);
  }

  std::optional<Found> found = lookup_with_fallbacks(store, p);
  if (!found) {
    Error error = Error::of(ErrorKind::AssetNotFound, p);
    assets::log(assets::LogLevel::Error, kAssetLogTarget, error.message());
    return fail(std::move(error));
  }

  Asset asset;
  if (config.csp && found->key.text().ends_with(".html")) {
    auto header = apply_csp(found->bytes, found->key, store, config);
    if (!header) return fail(std::move(header.error()));
    asset.csp_header = std::move(*header);
  }
  // Has to read the bytes before the next line moves them away.
  asset.mime_type = util::MimeType::parse(found->bytes, found->key.text());
  asset.bytes = std::move(found->bytes);
  return asset;
}

}  // namespace kestu
