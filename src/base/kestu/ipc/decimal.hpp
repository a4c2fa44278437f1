#pragma once
// Callback ids, channel ids and parked-data ids all travel as unsigned 32-bit decimals.
#include <cstdint>
#include <optional>
#include <string_view>

namespace kestu::ipc {

// Digits only, after an optional single "+"; a sign alone, any other character, an empty
// text and values of 2^32 or more give nothing.
[[nodiscard]] std::optional<std::uint32_t> parse_u32_decimal(std::string_view text);

}  // namespace kestu::ipc
