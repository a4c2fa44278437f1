#pragma once
// The checksum by which the e2e tools compare images: FNV-1a (64 bits) over straight RGBA
// bytes, row after row. icon_pixels computes it over a rendered file, xclient over a window's
// icons.
#include <cstdint>

struct PixelChecksum {
  std::uint64_t value = 14695981039346656037ull;
  void add(std::uint8_t byte) { value = (value ^ byte) * 1099511628211ull; }
};
