#include "tovra/icon.hpp"

namespace tovra {

namespace {

// A speech bubble on a round teal badge, drawn once at compile time so that it sits in
// read-only data like any other embedded file.
constexpr std::array<std::uint8_t, kIconSize * kIconSize * 4> draw_icon() {
  std::array<std::uint8_t, kIconSize * kIconSize * 4> px{};
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      const int dx = 2 * x + 1 - 32, dy = 2 * y + 1 - 32;  // doubled distances from the centre
      const int d2 = dx * dx + dy * dy;
      std::uint8_t r = 0, g = 0, b = 0, a = 0;
      if (d2 <= 30 * 30) {
        r = 0x10, g = 0x9b, b = 0x8f, a = 0xff;
        const bool bubble = x >= 8 && x <= 23 && y >= 9 && y <= 19;
        const bool tail = y >= 20 && y <= 23 && x >= 10 && x <= 10 + (23 - y);
        if (bubble || tail) r = g = b = 0xff;
      } else if (d2 <= 32 * 32) {
        r = 0x10, g = 0x9b, b = 0x8f, a = 0x80;  // a soft edge
      }
      const int i = (y * 32 + x) * 4;
      px[i] = r, px[i + 1] = g, px[i + 2] = b, px[i + 3] = a;
    }
  }
  return px;
}

constexpr auto kIcon = draw_icon();

}  // namespace

const std::array<std::uint8_t, kIconSize * kIconSize * 4>& default_window_icon() { return kIcon; }

}  // namespace tovra
