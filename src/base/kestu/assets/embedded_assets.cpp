/*
 * Finds assets and per-page hashes by binary search over the key-sorted static tables, and
 * decompresses an asset on each read.
 */
#include "kestu/assets/embedded_assets.hpp"

#include <algorithm>

#include "kestu/assets/decompress.hpp"

namespace kestu {
namespace {

template <class Entry>
const Entry* find_sorted(std::span<const Entry> table, std::string_view key) {
  // lower_bound gives the first entry not less than the key, which may be the end or a different
  // key, so both are ruled out before use.
  auto it = std::lower_bound(table.begin(), table.end(), key,
                             [](const Entry& e, std::string_view k) { return e.key < k; });
  return it != table.end() && it->key == key ? &*it : nullptr;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> EmbeddedAssets::get(const AssetKey& key) const {
  const EmbeddedAsset* asset = find_sorted(assets_, key.text());
  if (asset == nullptr) return std::nullopt;
  return assets::brotli_decompress(asset->compressed);
}

std::vector<CspHash> EmbeddedAssets::csp_hashes(const AssetKey& key) const {
  // A key without hashes of its own still gets the global ones.
  std::vector<CspHash> out(global_hashes_.begin(), global_hashes_.end());
  if (const HtmlCspHashes* own = find_sorted(html_hashes_, key.text())) {
    out.insert(out.end(), own->hashes.begin(), own->hashes.end());
  }
  return out;
}

}  // namespace kestu
