#pragma once
// Resolving a request path to a served asset: key lookup with the fallbacks a client-side
// router expects, CSP nonce and hash insertion for HTML, and the MIME decision.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kestu/assets/csp.hpp"
#include "kestu/assets/embedded_assets.hpp"
#include "kestu/assets/headers.hpp"
#include "kestu/error.hpp"

namespace kestu {

struct Asset {
  std::vector<std::uint8_t> bytes;
  std::string mime_type;
  std::optional<std::string> csp_header;
};

// The part of the application's security configuration that shapes asset responses.
struct AssetConfig {
  std::optional<Csp> csp;
  CspModificationSwitch csp_modification_off{false};
  std::optional<HeaderConfig> headers;
};

inline constexpr std::string_view kAssetLogTarget = "kestu::manager";

// `path` as it came from the URL (percent-encoded, with or without leading and trailing
// "/"). Fails with AssetNotFound naming the normalised path when even the index is missing.
[[nodiscard]] Result<Asset> get_asset(const EmbeddedAssets& store, std::string_view path, const AssetConfig& config);

}  // namespace kestu
