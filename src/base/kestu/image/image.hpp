#pragma once
// An image as raw RGBA pixels, 4 bytes per pixel, row by row. This build decodes no image file
// formats. The length of the pixel data is not compared with the size here; whoever turns the
// image into a native icon reports a mismatch.
#include <cstdint>
#include <span>
#include <string_view>
#include <variant>
#include <vector>

#include "kestu/resources/resource_table.hpp"

namespace kestu {

class Image final : public Resource {
 public:
  // Owns its pixels.
  Image(std::vector<std::uint8_t> rgba, std::uint32_t width, std::uint32_t height)
      : pixels_(std::move(rgba)), width_(width), height_(height) {}
  // Borrows pixels from data that outlives every use of the image (the embedded icons).
  static Image borrowed(std::span<const std::uint8_t> rgba, std::uint32_t width, std::uint32_t height) {
    return Image(rgba, width, height);
  }

  [[nodiscard]] std::span<const std::uint8_t> rgba() const;
  [[nodiscard]] std::uint32_t width() const { return width_; }
  [[nodiscard]] std::uint32_t height() const { return height_; }
  [[nodiscard]] bool is_owned() const { return std::holds_alternative<std::vector<std::uint8_t>>(pixels_); }
  // A copy that owns its pixels.
  [[nodiscard]] Image to_owned() const;

  [[nodiscard]] std::string_view resource_name() const override { return "Image"; }

 private:
  Image(std::span<const std::uint8_t> rgba, std::uint32_t width, std::uint32_t height)
      : pixels_(rgba), width_(width), height_(height) {}

  std::variant<std::span<const std::uint8_t>, std::vector<std::uint8_t>> pixels_;
  std::uint32_t width_;
  std::uint32_t height_;
};

}  // namespace kestu
