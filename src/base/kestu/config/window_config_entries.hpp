#pragma once
// Internal to the window configuration: the object's members in the order they were
// read, shared by the parser of JSON values and the parser of JSON text.
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "kestu/config/window_config.hpp"

namespace kestu::window_config_detail {

struct Entry {
  std::string_view key;
  const nlohmann::json* value;
  // A key repeated somewhere inside this member's value.
  std::optional<std::string> nested_duplicate;
};

std::expected<WindowConfig, std::string> parse_entries(std::span<const Entry> entries);

}  // namespace kestu::window_config_detail
