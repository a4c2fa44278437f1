/*
 * Unpacks a whole Brotli stream in memory through a fixed 4096-byte chunk, appending what each
 * round produced until the decoder reports an end or a failure. Output gathered before a failure
 * is dropped, so a caller gets either the full data or nothing.
 */
#include "kestu/assets/decompress.hpp"

#include <brotli/decode.h>

#include <array>
#include <memory>

namespace kestu::assets {

std::optional<std::vector<std::uint8_t>> brotli_decompress(std::span<const std::uint8_t> compressed) {
  // The deleter frees the decoder on every return path below.
  std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> state(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
  if (!state) return std::nullopt;

  std::vector<std::uint8_t> out;
  out.reserve(compressed.size());
  std::array<std::uint8_t, 4096> chunk{};
  const std::uint8_t* next_in = compressed.data();
  std::size_t avail_in = compressed.size();
  for (;;) {
    std::uint8_t* next_out = chunk.data();
    std::size_t avail_out = chunk.size();
    const BrotliDecoderResult result =
        BrotliDecoderDecompressStream(state.get(), &avail_in, &next_in, &avail_out, &next_out, nullptr);
    // The decoder has advanced next_out, so this copies only the bytes written in this round,
    // which may be fewer than the chunk holds.
    out.insert(out.end(), chunk.data(), next_out);
    switch (result) {
      case BROTLI_DECODER_RESULT_SUCCESS:
        // Trailing bytes after the stream mean the stored data is not what was embedded.
        if (avail_in != 0) return std::nullopt;
        return out;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT: continue;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:  // truncated: all input was consumed
      case BROTLI_DECODER_RESULT_ERROR: return std::nullopt;
    }
    return std::nullopt;
  }
}

}  // namespace kestu::assets
