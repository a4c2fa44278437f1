#include "tovra/desktop/tray_icon.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace tovra {

namespace {

// The shapes of tovra.svg in its own 256-unit space, painted in its order.
struct Rgb {
  double r, g, b;
};

constexpr Rgb mix(Rgb top, Rgb bottom, double t) {
  return {top.r + (bottom.r - top.r) * t, top.g + (bottom.g - top.g) * t, top.b + (bottom.b - top.b) * t};
}

constexpr Rgb kTileTop{0x2a, 0x2c, 0x3a}, kTileBottom{0x11, 0x12, 0x19};
constexpr Rgb kBubbleTop{0xf2, 0xd3, 0x7a}, kBubbleBottom{0xe0, 0xb4, 0x45};
constexpr Rgb kDots{0x14, 0x15, 0x1f};
constexpr Rgb kUnread{0xe5, 0x48, 0x4d};

bool in_rounded_rect(double x, double y, double left, double top, double right, double bottom, double radius) {
  if (x < left || x > right || y < top || y > bottom) return false;
  const double cx = std::clamp(x, left + radius, right - radius);
  const double cy = std::clamp(y, top + radius, bottom - radius);
  return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius;
}

bool in_circle(double x, double y, double cx, double cy, double r) {
  return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
}

// The bubble's tail: from the bubble's lower edge down to its tip at the lower left.
bool in_tail(double x, double y) {
  const std::array<std::array<double, 2>, 3> p = {{{124, 174}, {80, 206}, {82, 170}}};
  auto side = [&](int a, int b) {
    return (p[b][0] - p[a][0]) * (y - p[a][1]) - (p[b][1] - p[a][1]) * (x - p[a][0]);
  };
  const double d1 = side(0, 1), d2 = side(1, 2), d3 = side(2, 0);
  return (d1 >= 0 && d2 >= 0 && d3 >= 0) || (d1 <= 0 && d2 <= 0 && d3 <= 0);
}

// The colour at a point of the mark, or none where it is transparent.
bool paint(double x, double y, bool unread, Rgb& out) {
  bool covered = false;
  if (in_rounded_rect(x, y, 16, 16, 240, 240, 52)) {
    out = mix(kTileTop, kTileBottom, (y - 16) / 224);
    covered = true;
  }
  if (in_rounded_rect(x, y, 48, 58, 208, 174, 40) || in_tail(x, y)) out = mix(kBubbleTop, kBubbleBottom, (y - 58) / 151);
  for (double cx : {94.0, 128.0, 162.0})
    if (in_circle(x, y, cx, 116, 12)) out = kDots;
  if (unread && in_circle(x, y, 204, 52, 48)) {
    out = kUnread;
    covered = true;
  }
  return covered;
}

}  // namespace

std::vector<std::uint8_t> tray_icon_pixels(int size, bool unread) {
  constexpr int kSamples = 4;  // per axis: enough for smooth edges at tray sizes
  std::vector<std::uint8_t> out(static_cast<std::size_t>(size) * size * 4, 0);
  const double scale = 256.0 / size;
  for (int py = 0; py < size; ++py)
    for (int px = 0; px < size; ++px) {
      double r = 0, g = 0, b = 0, a = 0;
      for (int sy = 0; sy < kSamples; ++sy)
        for (int sx = 0; sx < kSamples; ++sx) {
          Rgb c{};
          if (!paint((px + (sx + 0.5) / kSamples) * scale, (py + (sy + 0.5) / kSamples) * scale, unread, c)) continue;
          r += c.r, g += c.g, b += c.b, a += 1;
        }
      if (a == 0) continue;
      auto* p = &out[(static_cast<std::size_t>(py) * size + px) * 4];
      p[0] = static_cast<std::uint8_t>(std::lround(255 * a / (kSamples * kSamples)));
      p[1] = static_cast<std::uint8_t>(std::lround(r / a));
      p[2] = static_cast<std::uint8_t>(std::lround(g / a));
      p[3] = static_cast<std::uint8_t>(std::lround(b / a));
    }
  return out;
}

}  // namespace tovra
