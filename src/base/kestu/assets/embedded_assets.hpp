#pragma once
// The asset store compiled into the program: Brotli-compressed files by key, plus the CSP
// hash sources that let HTML pages keep their inline scripts and styles under a policy.
// All tables are static data produced at build time (see tools/assets); the store only
// views them, so it is cheap to construct and safe to share between threads.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "kestu/assets/asset_key.hpp"

namespace kestu {

enum class CspHashKind : std::uint8_t { Script, Style };

// One hash source; `source` is the complete expression, quotes included ("'sha256-…'").
struct CspHash {
  CspHashKind kind;
  std::string_view source;

  friend bool operator==(const CspHash&, const CspHash&) = default;
};

struct EmbeddedAsset {
  std::string_view key;
  std::span<const std::uint8_t> compressed;
};

struct HtmlCspHashes {
  std::string_view key;
  std::span<const CspHash> hashes;
};

class EmbeddedAssets {
 public:
  // `assets` and `html_hashes` must be sorted by key (the generator emits them so), which
  // lets lookups run on the static tables without building an index at start-up.
  constexpr EmbeddedAssets(std::span<const EmbeddedAsset> assets, std::span<const CspHash> global_hashes,
                           std::span<const HtmlCspHashes> html_hashes)
      : assets_(assets), global_hashes_(global_hashes), html_hashes_(html_hashes) {}

  // The decompressed bytes; nothing when the key is absent or its data is corrupt.
  [[nodiscard]] std::optional<std::vector<std::uint8_t>> get(const AssetKey& key) const;

  // The global hashes followed by the key's own.
  [[nodiscard]] std::vector<CspHash> csp_hashes(const AssetKey& key) const;

  // Every asset, sorted by key, still compressed.
  [[nodiscard]] std::span<const EmbeddedAsset> iter() const { return assets_; }

 private:
  std::span<const EmbeddedAsset> assets_;
  std::span<const CspHash> global_hashes_;
  std::span<const HtmlCspHashes> html_hashes_;
};

}  // namespace kestu
