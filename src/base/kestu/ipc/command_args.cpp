/*
 * Looks up one argument in a call's payload and returns a pointer to the member inside it, so
 * nothing is copied and the result must not outlive the payload.
 */
#include "kestu/ipc/command_args.hpp"

#include <fmt/format.h>

namespace kestu::ipc {

namespace {

std::string bytes_payload_text(std::string_view command, std::string_view key) {
  return fmt::format("command {} expected a value for key {} but the IPC call used a bytes payload", command, key);
}

}  // namespace

std::expected<const nlohmann::json*, std::string> CommandItem::deserialize_json() const {
  if (key.empty()) {
    return std::unexpected(fmt::format("command {} has an argument with no name with a non-optional value", name));
  }
  if (payload.is_raw()) return std::unexpected(bytes_payload_text(name, key));
  const auto& json = payload.json();
  // JSON that is not an object, such as an array, falls through to the missing-key message.
  if (json.is_object()) {
    // A null member counts as present here, so it is the decoder run on it that refuses it, for
    // instance as "invalid type: null, expected a boolean".
    if (auto it = json.find(key); it != json.end()) return &*it;
  }
  return std::unexpected(fmt::format("command {} missing required key {}", name, key));
}

std::expected<const nlohmann::json*, std::string> CommandItem::deserialize_optional_json() const {
  if (payload.is_raw()) return std::unexpected(bytes_payload_text(name, key));
  const auto& json = payload.json();
  if (!json.is_object()) return nullptr;
  auto it = json.find(key);
  if (it == json.end() || it->is_null()) return nullptr;
  return &*it;
}

}  // namespace kestu::ipc
