#pragma once
// Z85, ZeroMQ's base-85 text encoding (RFC 32/Z85) with its standard
// alphabet: every 4 bytes, read as a big-endian number, become 5 characters.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kestu/util/error.hpp"

namespace kestu::util::z85 {

// Refuses input whose length is not a multiple of 4 (Z85 has no padding).
[[nodiscard]] Result<std::string> encode(std::span<const std::uint8_t> bytes);

// Refuses text whose length is not a multiple of 5, characters outside the
// alphabet and groups whose value does not fit in 32 bits.
[[nodiscard]] Result<std::vector<std::uint8_t>> decode(std::string_view text);

}  // namespace kestu::util::z85
