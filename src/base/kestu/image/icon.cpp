#include "kestu/image/icon.hpp"

#include <fmt/format.h>

namespace kestu {

std::expected<void, std::string> check_icon(std::size_t byte_count, std::uint32_t width, std::uint32_t height) {
  if (width == 0 || height == 0) return std::unexpected(fmt::format("a {}x{} icon has no pixels", width, height));
  if (width > kMaxIconSide || height > kMaxIconSide)
    return std::unexpected(fmt::format("a {}x{} icon is too large", width, height));
  // Both sides are below 2^29, so the product cannot overflow 64 bits.
  const std::uint64_t expected = std::uint64_t{width} * height * 4;
  if (byte_count != expected)
    return std::unexpected(
        fmt::format("{} bytes of pixel data do not make a {}x{} RGBA image ({} bytes)", byte_count, width, height, expected));
  return {};
}

std::expected<void, std::string> check_icon(const runtime::Icon& icon) {
  return check_icon(icon.rgba.size(), icon.width, icon.height);
}

}  // namespace kestu
