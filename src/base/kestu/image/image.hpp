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

  // The pixels, owned or borrowed; valid as long as the image.
  [[nodiscard]] std::span<const std::uint8_t> rgba() const;
  // The size in pixels as given, not checked against the pixel data.
  [[nodiscard]] std::uint32_t width() const { return width_; }
  [[nodiscard]] std::uint32_t height() const { return height_; }
  // False for an image that borrows static pixels.
  [[nodiscard]] bool is_owned() const { return std::holds_alternative<std::vector<std::uint8_t>>(pixels_); }
  // A copy that owns its pixels.
  [[nodiscard]] Image to_owned() const;

  // "Image", for diagnostics of the resource tables.
  [[nodiscard]] std::string_view resource_name() const override { return "Image"; }

 private:
  Image(std::span<const std::uint8_t> rgba, std::uint32_t width, std::uint32_t height)
      : pixels_(rgba), width_(width), height_(height) {}

  std::variant<std::span<const std::uint8_t>, std::vector<std::uint8_t>> pixels_;
  std::uint32_t width_;
  std::uint32_t height_;
};

}  // namespace kestu
