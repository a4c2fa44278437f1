#include "tovra/desktop/tray_icon.hpp"

#include <algorithm>
#include <cmath>
#include <span>

namespace tovra {

namespace {

struct IconRgba {
  int size;
  std::span<const std::uint8_t> rgba;
};

// kIconRgbas, the mark at the tray's sizes, written by the build (packaging/icon_render.cpp).
#include "tovra/desktop/tray_pixels.inc"

constexpr const IconRgba* rendering(int size) {
  for (const auto& icon : kIconRgbas)
    if (icon.size == size) return &icon;
  return nullptr;
}

constexpr bool every_size_rendered() {
  return std::ranges::all_of(kTrayIconSizes, [](int size) { return rendering(size) != nullptr; });
}
static_assert(every_size_rendered(), "the build renders the mark at each of the tray's sizes");

// The unread dot in the SVG's 256-unit space: a red disc over the tile's upper right corner.
constexpr double kDotX = 204, kDotY = 52, kDotRadius = 48;
constexpr std::uint8_t kDot[3] = {0xe5, 0x48, 0x4d};

// How much of the pixel at (px, py) the dot covers, from 0 to 1.
double dot_coverage(int px, int py, int size) {
  constexpr int kSamples = 4;  // per axis: enough for a smooth edge at tray sizes
  const double scale = 256.0 / size;
  int inside = 0;
  for (int sy = 0; sy < kSamples; ++sy)
    for (int sx = 0; sx < kSamples; ++sx) {
      const double x = (px + (sx + 0.5) / kSamples) * scale - kDotX;
      const double y = (py + (sy + 0.5) / kSamples) * scale - kDotY;
      inside += x * x + y * y <= kDotRadius * kDotRadius;
    }
  return double(inside) / (kSamples * kSamples);
}

// The dot over one straight-alpha RGBA pixel, in place.
void paint_dot(std::uint8_t* rgba, double coverage) {
  const double under = rgba[3] / 255.0 * (1 - coverage);
  const double alpha = coverage + under;
  for (int c = 0; c < 3; ++c) rgba[c] = static_cast<std::uint8_t>(std::lround((kDot[c] * coverage + rgba[c] * under) / alpha));
  rgba[3] = static_cast<std::uint8_t>(std::lround(255 * alpha));
}

}  // namespace

std::vector<std::uint8_t> tray_icon_pixels(int size, bool unread) {
  const IconRgba* icon = rendering(size);
  if (!icon) return {};
  std::vector<std::uint8_t> out(icon->rgba.size());
  for (int py = 0; py < size; ++py)
    for (int px = 0; px < size; ++px) {
      const std::size_t at = (static_cast<std::size_t>(py) * size + px) * 4;
      std::uint8_t rgba[4] = {icon->rgba[at], icon->rgba[at + 1], icon->rgba[at + 2], icon->rgba[at + 3]};
      if (unread)
        if (const double coverage = dot_coverage(px, py, size); coverage > 0) paint_dot(rgba, coverage);
      out[at] = rgba[3];
      std::copy_n(rgba, 3, &out[at + 1]);
    }
  return out;
}

}  // namespace tovra
