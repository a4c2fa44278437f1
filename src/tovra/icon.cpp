#include "tovra/icon.hpp"

namespace tovra {

namespace {

struct IconPng {
  int size;
  std::span<const std::uint8_t> png;
};

// kIconRgba and kIconPngs, written by the build (packaging/icon_render.cpp).
#include "tovra/icon_pixels.inc"

}  // namespace

const std::array<std::uint8_t, kIconSize * kIconSize * 4>& default_window_icon() { return kIconRgba; }

std::vector<std::span<const std::uint8_t>> window_icon_pngs() {
  std::vector<std::span<const std::uint8_t>> pngs;
  for (const auto& image : kIconPngs) pngs.push_back(image.png);
  return pngs;
}

}  // namespace tovra
