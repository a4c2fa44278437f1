#pragma once
// The Tovra mark as the program carries it, rendered from the packaged SVG (packaging/tovra.svg)
// when the program is built, so that every place that shows the mark shows the same pixels.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace tovra {

inline constexpr std::uint32_t kIconSize = 32;

// The default window icon: 32 x 32 RGBA, row after row, in the program's read-only data.
const std::array<std::uint8_t, kIconSize * kIconSize * 4>& default_window_icon();

// The mark as PNG images from 16 to 256 pixels, smallest first, for windows where the icon
// theme does not have the installed icon (a client run from its build tree).
[[nodiscard]] std::vector<std::span<const std::uint8_t>> window_icon_pngs();

}  // namespace tovra
