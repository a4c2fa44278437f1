#pragma once
// Reading C++ values out of JSON values, with messages that say what was found and what was
// wanted. Command arguments use it, and so does the postMessage parser.
//
// A type of your own becomes decodable by declaring, in the type's namespace,
//   std::expected<MyType, std::string> decode_json(const nlohmann::json&, kestu::ipc::DecodeTag<MyType>);
// which is found by argument-dependent lookup, also inside vectors, maps and optionals.
#include <array>
#include <concepts>
#include <cstdint>
#include <expected>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace kestu::ipc {

template <class T>
struct DecodeTag {};

template <class T>
using Decoded = std::expected<T, std::string>;

// "integer `5`", "string \"a\"", "map", ...: how a message names what it found.
[[nodiscard]] std::string describe_json(const nlohmann::json& value);
// "invalid type: <what was found>, expected <expected>".
[[nodiscard]] std::string invalid_type(const nlohmann::json& value, std::string_view expected);

// Exact JSON types: a boolean, a string, any number (a float must fit the 32-bit range).
[[nodiscard]] Decoded<bool> decode_json(const nlohmann::json& value, DecodeTag<bool>);
[[nodiscard]] Decoded<std::string> decode_json(const nlohmann::json& value, DecodeTag<std::string>);
[[nodiscard]] Decoded<double> decode_json(const nlohmann::json& value, DecodeTag<double>);
[[nodiscard]] Decoded<float> decode_json(const nlohmann::json& value, DecodeTag<float>);
// How deeply arrays and objects may nest in a JSON value a command takes as it is. Copying,
// comparing and writing such a value recurse once per level, so a page could otherwise run a
// thread out of stack with a small body; no real payload comes near this.
inline constexpr std::size_t kMaxJsonDepth = 256;

// Whether arrays and objects nest deeper than `limit` in `value` ("[]" is one level). Walks
// without recursing, and stops at the first level past the limit.
[[nodiscard]] bool nested_deeper_than(const nlohmann::json& value, std::size_t limit);

// Passes the value through as it is, unless it nests deeper than kMaxJsonDepth.
[[nodiscard]] Decoded<nlohmann::json> decode_json(const nlohmann::json& value, DecodeTag<nlohmann::json>);

namespace detail {
[[nodiscard]] Decoded<std::int64_t> decode_signed(const nlohmann::json& value, std::int64_t min, std::int64_t max);
[[nodiscard]] Decoded<std::uint64_t> decode_unsigned(const nlohmann::json& value, std::uint64_t max);
}  // namespace detail

// Integers must be JSON integers within the range of the type; 1.0 is a float, not an integer.
template <std::integral T>
  requires(!std::same_as<T, bool>)
[[nodiscard]] Decoded<T> decode_json(const nlohmann::json& value, DecodeTag<T>) {
  if constexpr (std::is_signed_v<T>) {
    auto v = detail::decode_signed(value, std::numeric_limits<T>::min(), std::numeric_limits<T>::max());
    if (!v) return std::unexpected(std::move(v.error()));
    return static_cast<T>(*v);
  } else {
    auto v = detail::decode_unsigned(value, std::numeric_limits<T>::max());
    if (!v) return std::unexpected(std::move(v.error()));
    return static_cast<T>(*v);
  }
}

// Null is the empty optional; sequences and maps decode element by element, failing at the first bad one.
template <class T>
[[nodiscard]] Decoded<std::optional<T>> decode_json(const nlohmann::json& value, DecodeTag<std::optional<T>>);
template <class T>
[[nodiscard]] Decoded<std::vector<T>> decode_json(const nlohmann::json& value, DecodeTag<std::vector<T>>);
template <class T>
[[nodiscard]] Decoded<std::map<std::string, T>> decode_json(const nlohmann::json& value,
                                                            DecodeTag<std::map<std::string, T>>);
// Exactly N elements.
template <class T, std::size_t N>
[[nodiscard]] Decoded<std::array<T, N>> decode_json(const nlohmann::json& value, DecodeTag<std::array<T, N>>);

// The one entry point: decodes a T by whichever decode_json overload fits it.
template <class T>
[[nodiscard]] Decoded<T> decode(const nlohmann::json& value) {
  return decode_json(value, DecodeTag<T>{});
}

// JSON null is the empty value.
template <class T>
Decoded<std::optional<T>> decode_json(const nlohmann::json& value, DecodeTag<std::optional<T>>) {
  if (value.is_null()) return std::optional<T>{};
  auto inner = decode<T>(value);
  if (!inner) return std::unexpected(std::move(inner.error()));
  return std::optional<T>(std::move(*inner));
}

template <class T>
Decoded<std::vector<T>> decode_json(const nlohmann::json& value, DecodeTag<std::vector<T>>) {
  if (!value.is_array()) return std::unexpected(invalid_type(value, "a sequence"));
  std::vector<T> out;
  out.reserve(value.size());
  for (const auto& element : value) {
    auto decoded = decode<T>(element);
    if (!decoded) return std::unexpected(std::move(decoded.error()));
    out.push_back(std::move(*decoded));
  }
  return out;
}

template <class T, std::size_t N>
Decoded<std::array<T, N>> decode_json(const nlohmann::json& value, DecodeTag<std::array<T, N>>) {
  if (!value.is_array()) return std::unexpected(invalid_type(value, fmt::format("an array of length {}", N)));
  if (value.size() != N) {
    return std::unexpected(fmt::format("invalid length {}, expected an array of length {}", value.size(), N));
  }
  std::array<T, N> out{};
  for (std::size_t i = 0; i < N; ++i) {
    auto decoded = decode<T>(value[i]);
    if (!decoded) return std::unexpected(std::move(decoded.error()));
    out[i] = std::move(*decoded);
  }
  return out;
}

template <class T>
Decoded<std::map<std::string, T>> decode_json(const nlohmann::json& value, DecodeTag<std::map<std::string, T>>) {
  if (!value.is_object()) return std::unexpected(invalid_type(value, "a map"));
  std::map<std::string, T> out;
  for (const auto& [key, element] : value.items()) {
    auto decoded = decode<T>(element);
    if (!decoded) return std::unexpected(std::move(decoded.error()));
    out.emplace(key, std::move(*decoded));
  }
  return out;
}

}  // namespace kestu::ipc
