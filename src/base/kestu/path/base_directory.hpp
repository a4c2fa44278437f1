#pragma once
// The well-known directories a page may ask for, by the number it sends and by the path
// variable ("$APPDATA", ...) that stands for one as the first component of a path.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "kestu/ipc/json_decode.hpp"

namespace kestu::path {

enum class BaseDirectory : std::uint8_t {
  Audio = 1,
  Cache,
  Config,
  Data,
  LocalData,
  Document,
  Download,
  Picture,
  Public,
  Video,
  Resource,
  Temp,
  AppConfig,
  AppData,
  AppLocalData,
  AppCache,
  AppLog,
  Desktop,
  Executable,
  Font,
  Home,
  Runtime,
  Template,
};

inline constexpr int kBaseDirectoryCount = 23;

// The directory that sends this number, if any (1 to 23).
[[nodiscard]] std::optional<BaseDirectory> base_directory_from_number(std::int64_t number);
// Exact, case-sensitive: "$APPDATA" is a variable, "$appdata" is a plain name.
[[nodiscard]] std::optional<BaseDirectory> base_directory_from_variable(std::string_view text);
// The "$NAME" a path text starts with to name this directory.
[[nodiscard]] std::string_view variable_of(BaseDirectory dir);

// Pages send the number.
[[nodiscard]] ipc::Decoded<BaseDirectory> decode_json(const nlohmann::json& value, ipc::DecodeTag<BaseDirectory>);

}  // namespace kestu::path
