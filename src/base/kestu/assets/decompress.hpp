#pragma once
// Brotli decompression of one stored asset. Every request decompresses anew; there is no
// cache, so memory stays at the compressed size between requests.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace kestu::assets {

// Nothing when the data is not a complete, valid Brotli stream.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> brotli_decompress(std::span<const std::uint8_t> compressed);

}  // namespace kestu::assets
