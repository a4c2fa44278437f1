/*
 * Turns JSON values into C++ scalars, or into a message naming what was found and what was wanted.
 * The integer template in the header passes its type's limits to the two range-checked helpers
 * here, and the container templates come back to these overloads for each element. No text is
 * converted to a number or a boolean.
 */
#include "kestu/ipc/json_decode.hpp"

#include <cmath>

namespace kestu::ipc {

std::string describe_json(const nlohmann::json& value) {
  using Type = nlohmann::json::value_t;
  switch (value.type()) {
    case Type::null: return "null";
    case Type::boolean: return fmt::format("boolean `{}`", value.get<bool>());
    case Type::number_integer: return fmt::format("integer `{}`", value.get<std::int64_t>());
    case Type::number_unsigned: return fmt::format("integer `{}`", value.get<std::uint64_t>());
    case Type::number_float: return fmt::format("floating point `{}`", value.get<double>());
    case Type::string:
      // Replacement keeps the message printable whatever bytes the string holds.
      return fmt::format("string {}", value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    case Type::array: return "sequence";
    case Type::object: return "map";
    case Type::binary: return "bytes";
    // The library's marker for a failed parse, which holds no value to describe.
    case Type::discarded: break;
  }
  return "nothing";
}

std::string invalid_type(const nlohmann::json& value, std::string_view expected) {
  return fmt::format("invalid type: {}, expected {}", describe_json(value), expected);
}

Decoded<bool> decode_json(const nlohmann::json& value, DecodeTag<bool>) {
  if (!value.is_boolean()) return std::unexpected(invalid_type(value, "a boolean"));
  return value.get<bool>();
}

Decoded<std::string> decode_json(const nlohmann::json& value, DecodeTag<std::string>) {
  if (!value.is_string()) return std::unexpected(invalid_type(value, "a string"));
  return value.get<std::string>();
}

Decoded<double> decode_json(const nlohmann::json& value, DecodeTag<double>) {
  // Integers are accepted too; those beyond 2^53 may be rounded to the nearest double.
  if (!value.is_number()) return std::unexpected(invalid_type(value, "a number"));
  return value.get<double>();
}

Decoded<float> decode_json(const nlohmann::json& value, DecodeTag<float>) {
  if (!value.is_number()) return std::unexpected(invalid_type(value, "a number"));
  // Narrowing a double beyond the float range has no defined result, so it is refused.
  const double v = value.get<double>();
  // Compared as a double, before narrowing: 1e39 is refused because the largest float is about
  // 3.4e38.
  if (std::fabs(v) > std::numeric_limits<float>::max()) {
    return std::unexpected(fmt::format("invalid value: {}, expected a 32-bit float", describe_json(value)));
  }
  return static_cast<float>(v);
}

// Depth is the size of an explicit stack, so a deeply nested value uses heap memory and not the
// thread's stack.
bool nested_deeper_than(const nlohmann::json& value, std::size_t limit) {
  if (!value.is_structured()) return false;
  if (limit == 0) return true;
  using Iterator = nlohmann::json::const_iterator;
  // One entry per open array or object: the next child to look at and the end.
  std::vector<std::pair<Iterator, Iterator>> open;
  open.emplace_back(value.cbegin(), value.cend());
  while (!open.empty()) {
    auto& [next, end] = open.back();
    if (next == end) {
      open.pop_back();
      continue;
    }
    const nlohmann::json& child = *next;
    // Must come before the emplace_back below, which may reallocate the stack and leave next and
    // end dangling; child refers to the JSON value itself and stays valid.
    ++next;
    if (child.is_structured()) {
      // The open entries are the levels so far, and this child would add one. With limit 1, "[[]]"
      // has one entry open when the inner array is met, so the answer is true, while "[]" gives
      // false.
      if (open.size() >= limit) return true;
      open.emplace_back(child.cbegin(), child.cend());
    }
  }
  return false;
}

Decoded<nlohmann::json> decode_json(const nlohmann::json& value, DecodeTag<nlohmann::json>) {
  // Checked first, because returning the value copies it, and that copy recurses.
  if (nested_deeper_than(value, kMaxJsonDepth)) {
    return std::unexpected(fmt::format("invalid value: arrays and objects nested deeper than {} levels", kMaxJsonDepth));
  }
  return value;
}

namespace detail {

Decoded<std::int64_t> decode_signed(const nlohmann::json& value, std::int64_t min, std::int64_t max) {
  const auto out_of_range = [&] {
    return fmt::format("invalid value: {}, expected an integer from {} to {}", describe_json(value), min, max);
  };
  // Tested before is_number_integer, which is also true for unsigned values: 2^64-1 read as signed
  // would become -1 and pass the range check. For an int8, 200 is above 127 and is refused here.
  if (value.is_number_unsigned()) {
    const auto v = value.get<std::uint64_t>();
    if (v > static_cast<std::uint64_t>(max)) return std::unexpected(out_of_range());
    return static_cast<std::int64_t>(v);
  }
  // Only values stored as signed are left, so both bounds apply.
  if (value.is_number_integer()) {
    const auto v = value.get<std::int64_t>();
    if (v < min || v > max) return std::unexpected(out_of_range());
    return v;
  }
  return std::unexpected(invalid_type(value, "an integer"));
}

Decoded<std::uint64_t> decode_unsigned(const nlohmann::json& value, std::uint64_t max) {
  const auto out_of_range = [&] {
    return fmt::format("invalid value: {}, expected an integer from 0 to {}", describe_json(value), max);
  };
  if (value.is_number_unsigned()) {
    const auto v = value.get<std::uint64_t>();
    if (v > max) return std::unexpected(out_of_range());
    return v;
  }
  if (value.is_number_integer()) {
    // Small values built in code are stored signed, so the sign and the bound both matter.
    const auto v = value.get<std::int64_t>();
    // The sign is tested first, since -1 cast to unsigned would be 2^64-1 and pass when max is the
    // full 64-bit range.
    if (v < 0 || static_cast<std::uint64_t>(v) > max) return std::unexpected(out_of_range());
    return static_cast<std::uint64_t>(v);
  }
  // Floats end up here as well, even those with a whole value.
  return std::unexpected(invalid_type(value, "an integer"));
}

}  // namespace detail

}  // namespace kestu::ipc
