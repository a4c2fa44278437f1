#include "kestu/image/image.hpp"

namespace kestu {

std::span<const std::uint8_t> Image::rgba() const {
  if (const auto* owned = std::get_if<std::vector<std::uint8_t>>(&pixels_)) return *owned;
  return std::get<std::span<const std::uint8_t>>(pixels_);
}

Image Image::to_owned() const {
  const auto pixels = rgba();
  return Image(std::vector<std::uint8_t>(pixels.begin(), pixels.end()), width_, height_);
}

}  // namespace kestu
