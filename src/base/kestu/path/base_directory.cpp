/*
 * Maps base directories between their wire number, their enum value and their path variable. The
 * enum starts at 1 and the table at 0, so the lookups shift by one, and the table order must match
 * the enum. Decoding a page's value goes through the same range check as a plain number.
 */
#include "kestu/path/base_directory.hpp"

#include <array>

#include <nlohmann/json.hpp>

namespace kestu::path {

namespace {

// In wire order: entry i is the directory numbered i + 1.
constexpr std::array<std::string_view, kBaseDirectoryCount> kVariables = {
    "$AUDIO",     "$CACHE",     "$CONFIG",  "$DATA",         "$LOCALDATA", "$DOCUMENT",
    "$DOWNLOAD",  "$PICTURE",   "$PUBLIC",  "$VIDEO",        "$RESOURCE",  "$TEMP",
    "$APPCONFIG", "$APPDATA",   "$APPLOCALDATA", "$APPCACHE", "$APPLOG",   "$DESKTOP",
    "$EXE",       "$FONT",      "$HOME",    "$RUNTIME",      "$TEMPLATE",
};

}  // namespace

std::optional<BaseDirectory> base_directory_from_number(std::int64_t number) {
  // Checked before the cast, which would narrow to eight bits: 257 would otherwise become 1,
  // Audio.
  if (number < 1 || number > kBaseDirectoryCount) return std::nullopt;
  return static_cast<BaseDirectory>(number);
}

std::optional<BaseDirectory> base_directory_from_variable(std::string_view text) {
  for (std::size_t i = 0; i < kVariables.size(); ++i)
    if (kVariables[i] == text) return static_cast<BaseDirectory>(i + 1);
  return std::nullopt;
}

// No range check, so dir must be a named enumerator: AppData is 14 and reads entry 13, "$APPDATA".
std::string_view variable_of(BaseDirectory dir) { return kVariables[static_cast<std::size_t>(dir) - 1]; }

ipc::Decoded<BaseDirectory> decode_json(const nlohmann::json& value, ipc::DecodeTag<BaseDirectory>) {
  auto number = ipc::decode<std::int64_t>(value);
  if (!number) return std::unexpected(std::move(number.error()));
  auto dir = base_directory_from_number(*number);
  if (!dir) {
    return std::unexpected(fmt::format("invalid value: integer `{}`, expected a base directory number from 1 to {}",
                                       *number, kBaseDirectoryCount));
  }
  return *dir;
}

}  // namespace kestu::path
