#include "kestu/config/color.hpp"

#include <array>
#include <optional>

namespace kestu {
namespace {

using nlohmann::json;
using namespace decode;

constexpr const char* kHexLength =
    "Invalid hex color length, must be either 3, 6 or 8, for example: #fff, #ffffff, or #ffffffff";
constexpr const char* kInvalidDigit = "invalid digit found in string";
constexpr const char* kColorShapes = "Color";

std::optional<std::uint8_t> hex_digit(char c) {
  if (c >= '0' && c <= '9') return static_cast<std::uint8_t>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<std::uint8_t>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<std::uint8_t>(c - 'A' + 10);
  return std::nullopt;
}

std::optional<std::uint8_t> hex_byte(char high, char low) {
  auto h = hex_digit(high);
  auto l = hex_digit(low);
  if (!h || !l) return std::nullopt;
  return static_cast<std::uint8_t>(*h * 16 + *l);
}

// Every component must be a u8; any other value means the value fits none of the shapes.
std::optional<std::uint8_t> component(const json& value) {
  auto n = u8(value);
  if (!n) return std::nullopt;
  return *n;
}

std::optional<Color> from_components(const json& r, const json& g, const json& b, const json* a) {
  auto red = component(r);
  auto green = component(g);
  auto blue = component(b);
  std::optional<std::uint8_t> alpha = std::uint8_t{255};
  if (a != nullptr) alpha = component(*a);
  if (!red || !green || !blue || !alpha) return std::nullopt;
  return Color{*red, *green, *blue, *alpha};
}

}  // namespace

Decoded<Color> parse_hex_color(std::string_view text) {
  if (!text.empty() && text.front() == '#') text.remove_prefix(1);
  if (text.size() == 3) {
    std::array<std::uint8_t, 3> c{};
    for (std::size_t i = 0; i < 3; ++i) {
      auto byte = hex_byte(text[i], text[i]);
      if (!byte) return fail(kInvalidDigit);
      c[i] = *byte;
    }
    return Color{c[0], c[1], c[2], 255};
  }
  if (text.size() != 6 && text.size() != 8) return fail(kHexLength);
  std::array<std::uint8_t, 4> c{0, 0, 0, 255};
  for (std::size_t i = 0; i * 2 < text.size(); ++i) {
    auto byte = hex_byte(text[i * 2], text[i * 2 + 1]);
    if (!byte) return fail(kInvalidDigit);
    c[i] = *byte;
  }
  return Color{c[0], c[1], c[2], c[3]};
}

Decoded<Color> decode_color(const json& value) {
  if (value.is_string()) return parse_hex_color(value.get_ref<const std::string&>());
  std::optional<Color> color;
  if (value.is_array() && (value.size() == 3 || value.size() == 4)) {
    color = from_components(value[0], value[1], value[2], value.size() == 4 ? &value[3] : nullptr);
  } else if (value.is_object() && value.contains("red") && value.contains("green") && value.contains("blue") &&
             value.contains("alpha")) {
    color = from_components(value["red"], value["green"], value["blue"], &value["alpha"]);
  }
  if (!color) return fail(untagged_mismatch(kColorShapes));
  return *color;
}

json encode(const Color& color) { return json::array({color.r, color.g, color.b, color.a}); }

}  // namespace kestu
