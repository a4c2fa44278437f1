#include "kestu/config/decode.hpp"
#include "kestu/error.hpp"

#include <cmath>
#include <limits>

#include <fmt/format.h>

namespace kestu::decode {
namespace {

using nlohmann::json;

// Integral floats keep a decimal point so that they cannot be mistaken for integers.
std::string float_text(double d) {
  std::string text = fmt::format("{}", d);
  if (std::isfinite(d) && text.find_first_of(".eE") == std::string::npos) text += ".0";
  return text;
}

template <class T>
Decoded<T> integer(const json& value, std::string_view name) {
  if (value.is_number_unsigned()) {
    auto n = value.get<std::uint64_t>();
    if (n > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) return fail(invalid_value(value, name));
    return static_cast<T>(n);
  }
  if (value.is_number_integer()) {
    auto n = value.get<std::int64_t>();
    if (n < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
        (n > 0 && static_cast<std::uint64_t>(n) > static_cast<std::uint64_t>(std::numeric_limits<T>::max()))) {
      return fail(invalid_value(value, name));
    }
    return static_cast<T>(n);
  }
  return fail(invalid_type(value, name));
}

}  // namespace

std::string describe(const json& value) {
  switch (value.type()) {
    case json::value_t::null: return "null";
    case json::value_t::boolean: return fmt::format("boolean `{}`", value.get<bool>());
    case json::value_t::number_unsigned: return fmt::format("integer `{}`", value.get<std::uint64_t>());
    case json::value_t::number_integer: return fmt::format("integer `{}`", value.get<std::int64_t>());
    case json::value_t::number_float: return fmt::format("floating point `{}`", float_text(value.get<double>()));
    case json::value_t::string: return "string " + debug_quote(value.get_ref<const std::string&>());
    case json::value_t::array: return "sequence";
    case json::value_t::object: return "map";
    case json::value_t::binary: return "byte array";
    case json::value_t::discarded: break;
  }
  return "unknown value";
}

std::string one_of(std::span<const std::string_view> names) {
  if (names.size() == 1) return fmt::format("`{}`", names[0]);
  if (names.size() == 2) return fmt::format("`{}` or `{}`", names[0], names[1]);
  std::string out = "one of ";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i != 0) out += ", ";
    out += fmt::format("`{}`", names[i]);
  }
  return out;
}

std::string invalid_type(const json& value, std::string_view expected) {
  return fmt::format("invalid type: {}, expected {}", describe(value), expected);
}

std::string invalid_value(const json& value, std::string_view expected) {
  return fmt::format("invalid value: {}, expected {}", describe(value), expected);
}

std::string invalid_length(std::size_t length, std::string_view expected) {
  return fmt::format("invalid length {}, expected {}", length, expected);
}

std::string unknown_field(std::string_view field, std::span<const std::string_view> expected) {
  if (expected.empty()) return fmt::format("unknown field `{}`, there are no fields", field);
  return fmt::format("unknown field `{}`, expected {}", field, one_of(expected));
}

std::string unknown_variant(std::string_view variant, std::span<const std::string_view> expected) {
  if (expected.empty()) return fmt::format("unknown variant `{}`, there are no variants", variant);
  return fmt::format("unknown variant `{}`, expected {}", variant, one_of(expected));
}

std::string missing_field(std::string_view field) { return fmt::format("missing field `{}`", field); }

std::string duplicate_field(std::string_view field) { return fmt::format("duplicate field `{}`", field); }

std::string untagged_mismatch(std::string_view enum_name) {
  return fmt::format("data did not match any variant of untagged enum {}", enum_name);
}

Decoded<bool> boolean(const json& value) {
  if (!value.is_boolean()) return fail(invalid_type(value, "a boolean"));
  return value.get<bool>();
}

Decoded<std::string> string(const json& value) {
  if (!value.is_string()) return fail(invalid_type(value, "a string"));
  return value.get<std::string>();
}

Decoded<std::string> path(const json& value) {
  if (!value.is_string()) return fail(invalid_type(value, "path string"));
  return value.get<std::string>();
}

Decoded<double> f64(const json& value) {
  if (!value.is_number()) return fail(invalid_type(value, "f64"));
  return value.get<double>();
}

Decoded<std::uint8_t> u8(const json& value) { return integer<std::uint8_t>(value, "u8"); }
Decoded<std::uint32_t> u32(const json& value) { return integer<std::uint32_t>(value, "u32"); }
Decoded<std::int32_t> i32(const json& value) { return integer<std::int32_t>(value, "i32"); }

namespace {

Decoded<std::size_t> find_variant(std::string_view name, std::span<const std::string_view> variants) {
  for (std::size_t i = 0; i < variants.size(); ++i) {
    if (variants[i] == name) return i;
  }
  return fail(unknown_variant(name, variants));
}

}  // namespace

Decoded<std::size_t> unit_variant(const json& value, std::span<const std::string_view> variants) {
  if (value.is_string()) return find_variant(value.get_ref<const std::string&>(), variants);
  auto tagged = tagged_variant(value, variants);
  if (!tagged) return fail(std::move(tagged.error()));
  if (!tagged->content->is_null()) return fail(invalid_type(*tagged->content, "unit variant"));
  return tagged->variant;
}

Decoded<Tagged> tagged_variant(const json& value, std::span<const std::string_view> variants) {
  if (value.is_string()) {
    auto index = find_variant(value.get_ref<const std::string&>(), variants);
    if (!index) return fail(std::move(index.error()));
    return fail("invalid type: unit variant, expected newtype variant");
  }
  if (!value.is_object()) return fail(invalid_type(value, "string or map"));
  if (value.size() != 1) return fail(invalid_value(value, "map with a single key"));
  auto entry = value.begin();
  auto index = find_variant(entry.key(), variants);
  if (!index) return fail(std::move(index.error()));
  return Tagged{*index, &entry.value()};
}

Decoded<const json*> required_key(const json& map, std::string_view key) {
  auto it = map.find(key);
  if (it == map.end()) return fail(missing_field(key));
  return &*it;
}

const json* optional_key(const json& map, std::string_view key) {
  auto it = map.find(key);
  if (it == map.end() || it->is_null()) return nullptr;
  return &*it;
}

std::optional<std::string> check_record_length(const json& seq, std::string_view record, std::size_t count) {
  if (seq.size() < count) {
    return invalid_length(seq.size(), fmt::format("struct {} with {} elements", record, count));
  }
  if (seq.size() > count) return invalid_length(seq.size(), "fewer elements in array");
  return std::nullopt;
}

}  // namespace kestu::decode
