#pragma once
// The one rule for pixel data that becomes a native window icon. Images are stored unchecked
// (any length for any size); the rule applies where an image turns into an icon, wherever that
// happens, so every path refuses the same icons with the same words.
#include <cstdint>
#include <expected>
#include <string>

#include "kestu/desktop/types.hpp"

namespace kestu {

// The largest side the native pixel buffer can address: its row stride (4 bytes a pixel) is a
// C int.
inline constexpr std::uint32_t kMaxIconSide = 0x7fffffff / 4;

// Succeeds when `byte_count` bytes are exactly a `width` by `height` RGBA image (4 bytes a
// pixel, row after row) of at least one pixel that the native icon can hold. Otherwise the
// reason, the cause of an "invalid icon: {}" error.
[[nodiscard]] std::expected<void, std::string> check_icon(std::size_t byte_count, std::uint32_t width,
                                                          std::uint32_t height);
// The same rule for an icon already made.
[[nodiscard]] std::expected<void, std::string> check_icon(const runtime::Icon& icon);

}  // namespace kestu
