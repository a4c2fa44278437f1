#pragma once
// Decoding JSON into configuration values with error texts worded the way pages of
// applications on frameworks like this one already expect them ("invalid type: string
// \"x\", expected a boolean"). Every decoder returns the error text instead of throwing.
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace kestu::decode {

template <class T>
using Decoded = std::expected<T, std::string>;

// The failed result of a decoder, from its error text.
inline std::unexpected<std::string> fail(std::string text) { return std::unexpected(std::move(text)); }

// How a JSON value is named inside an error: "boolean `true`", "integer `5`",
// "floating point `1.5`", "string \"x\"", "null", "sequence", "map".
std::string describe(const nlohmann::json& value);

// "`a`", "`a` or `b`", "one of `a`, `b`, `c`".
std::string one_of(std::span<const std::string_view> names);

// The error texts every decoder words its failures with ("missing field `x`", "duplicate field `x`", ...).
std::string invalid_type(const nlohmann::json& value, std::string_view expected);
std::string invalid_value(const nlohmann::json& value, std::string_view expected);
std::string invalid_length(std::size_t length, std::string_view expected);
std::string unknown_field(std::string_view field, std::span<const std::string_view> expected);
std::string unknown_variant(std::string_view variant, std::span<const std::string_view> expected);
std::string missing_field(std::string_view field);
std::string duplicate_field(std::string_view field);
std::string untagged_mismatch(std::string_view enum_name);

// Exact JSON types only: no number passes as a boolean or text, and integers must fit the width.
Decoded<bool> boolean(const nlohmann::json& value);
Decoded<std::string> string(const nlohmann::json& value);
Decoded<double> f64(const nlohmann::json& value);
Decoded<std::uint8_t> u8(const nlohmann::json& value);
Decoded<std::uint32_t> u32(const nlohmann::json& value);
Decoded<std::int32_t> i32(const nlohmann::json& value);
// A file-system path is any text.
Decoded<std::string> path(const nlohmann::json& value);

// The variant named by a unit-only enumeration value: a bare string, or a map with one
// key whose value is null. Returns the index into `variants`.
Decoded<std::size_t> unit_variant(const nlohmann::json& value, std::span<const std::string_view> variants);

// An externally tagged enumeration with data: a map with exactly one key, the variant.
struct Tagged {
  std::size_t variant;
  const nlohmann::json* content;
};
// An unknown tag fails with unknown_variant's text naming the expected ones.
Decoded<Tagged> tagged_variant(const nlohmann::json& value, std::span<const std::string_view> variants);

// A required key of a record given as a map; unknown keys are passed over.
Decoded<const nlohmann::json*> required_key(const nlohmann::json& map, std::string_view key);
// An optional key: absent and null both give nullptr.
const nlohmann::json* optional_key(const nlohmann::json& map, std::string_view key);

// A record given as a sequence must have exactly `count` elements.
std::optional<std::string> check_record_length(const nlohmann::json& seq, std::string_view record,
                                               std::size_t count);

// Optional values: null (or nothing) is absent, anything else goes to the decoder.
template <auto Decoder>
auto optional(const nlohmann::json& value) -> Decoded<std::optional<typename decltype(Decoder(value))::value_type>> {
  using T = typename decltype(Decoder(value))::value_type;
  if (value.is_null()) return std::optional<T>{};
  auto inner = Decoder(value);
  if (!inner) return fail(std::move(inner.error()));
  return std::optional<T>(std::move(*inner));
}

}  // namespace kestu::decode
