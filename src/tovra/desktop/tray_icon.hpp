#pragma once
// The tray's pixmaps, for hosts that cannot find the themed icon (a client run from its build
// tree has none installed): the packaged tovra.svg as the build renders it at the tray's sizes,
// and its unread variant with a red dot painted over the upper right corner.
#include <cstdint>
#include <vector>

namespace tovra {

// The sizes the build renders the mark at for the tray, smallest first: tray hosts draw at 16
// to 24 pixels, and twice that on a doubled scale.
inline constexpr int kTrayIconSizes[] = {22, 32, 48};

// size × size pixels, each four bytes A, R, G, B (the StatusNotifierItem's pixmap layout),
// straight alpha; empty for a size not among kTrayIconSizes.
[[nodiscard]] std::vector<std::uint8_t> tray_icon_pixels(int size, bool unread);

}  // namespace tovra
