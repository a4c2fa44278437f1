#pragma once
#include <array>
#include <cstdint>

namespace tovra {

inline constexpr std::uint32_t kIconSize = 32;

// The default window icon: 32 x 32 RGBA, row after row, in the program's read-only data.
const std::array<std::uint8_t, kIconSize * kIconSize * 4>& default_window_icon();

}  // namespace tovra
