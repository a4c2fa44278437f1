/*
 * Converts between bytes and Z85 text one group at a time, 4 bytes to 5 characters and back. The
 * reverse table is built from the alphabet at compile time, so the two directions cannot drift
 * apart. Errors come back as a failed Result, with no partial output.
 */
#include "kestu/util/z85.hpp"

#include <array>

#include <fmt/format.h>

namespace kestu::util::z85 {
namespace {

constexpr std::string_view kAlphabet =
    "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#";
static_assert(kAlphabet.size() == 85);

constexpr std::array<std::int8_t, 256> make_digits() {
  std::array<std::int8_t, 256> digits{};
  // -1 marks a byte outside the alphabet; digits run to 84, which fits in int8_t.
  digits.fill(-1);
  for (std::size_t i = 0; i < kAlphabet.size(); ++i) {
    digits[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
  }
  return digits;
}
constexpr auto kDigits = make_digits();

}  // namespace

Result<std::string> encode(std::span<const std::uint8_t> bytes) {
  if (bytes.size() % 4 != 0) {
    return fail(fmt::format("z85 input length {} is not a multiple of 4", bytes.size()));
  }
  std::string out;
  out.reserve(bytes.size() / 4 * 5);
  for (std::size_t i = 0; i < bytes.size(); i += 4) {
    std::uint32_t value = (std::uint32_t{bytes[i]} << 24) | (std::uint32_t{bytes[i + 1]} << 16) |
                          (std::uint32_t{bytes[i + 2]} << 8) | std::uint32_t{bytes[i + 3]};
    char group[5];
    // The remainder gives the lowest digit first, so the group is filled from the end: 86 becomes
    // "00011".
    for (int d = 4; d >= 0; --d) {
      group[d] = kAlphabet[value % 85];
      value /= 85;
    }
    out.append(group, 5);
  }
  return out;
}

Result<std::vector<std::uint8_t>> decode(std::string_view text) {
  if (text.size() % 5 != 0) {
    return fail(fmt::format("z85 text length {} is not a multiple of 5", text.size()));
  }
  std::vector<std::uint8_t> out;
  out.reserve(text.size() / 5 * 4);
  for (std::size_t i = 0; i < text.size(); i += 5) {
    // Five digits reach 85^5 - 1 = 4437053124, more than 32 bits hold, so the sum needs 64 bits
    // for the overflow test to see it.
    std::uint64_t value = 0;
    for (std::size_t d = 0; d < 5; ++d) {
      const auto digit = kDigits[static_cast<unsigned char>(text[i + d])];
      if (digit < 0) return fail(fmt::format("invalid z85 character at offset {}", i + d));
      value = value * 85 + static_cast<std::uint64_t>(digit);
    }
    if (value > 0xFFFFFFFFu) return fail(fmt::format("z85 group at offset {} overflows 32 bits", i));
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
  }
  return out;
}

}  // namespace kestu::util::z85
