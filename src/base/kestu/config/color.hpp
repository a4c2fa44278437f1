#pragma once
// An RGBA colour. Pages give it as hex text ("#fff", "#rrggbb", "#rrggbbaa", the "#"
// optional), as an array of three or four components, or as a map with `red`, `green`,
// `blue` and `alpha`.
#include <cstdint>

#include <nlohmann/json.hpp>

#include "kestu/config/decode.hpp"

namespace kestu {

struct Color {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  std::uint8_t a = 255;
  bool operator==(const Color&) const = default;
};

// Any of the three shapes above; a component outside 0..255 is an error.
decode::Decoded<Color> decode_color(const nlohmann::json& value);
// The hex forms alone, with or without the "#".
decode::Decoded<Color> parse_hex_color(std::string_view text);

// Encoded as the array [r, g, b, a].
nlohmann::json encode(const Color& color);

}  // namespace kestu
