#pragma once
// The mark of the packaged tovra.svg drawn for the tray, for hosts that cannot find the themed
// icon (a client run from its build tree has none installed), and its unread variant with a red
// dot in the upper right corner.
#include <cstdint>
#include <vector>

namespace tovra {

// size × size pixels, each four bytes A, R, G, B (the StatusNotifierItem's pixmap layout),
// straight alpha.
[[nodiscard]] std::vector<std::uint8_t> tray_icon_pixels(int size, bool unread);

}  // namespace tovra
