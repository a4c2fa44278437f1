#pragma once
// The rule for event names: letters and digits of any script, and `-`, `/`, `:`, `_`.
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "kestu/error.hpp"
#include "kestu/ipc/json_decode.hpp"

namespace kestu {

// What a command argument that breaks the rule is refused with.
inline constexpr std::string_view kEventNameArgumentError =
    "Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`.";

// The empty name passes.
[[nodiscard]] bool is_event_name_valid(std::string_view name);

// The check of the application's public emitter: ErrorKind::IllegalEventName for a bad name.
[[nodiscard]] Result<> check_event_name(std::string_view name);

// An event name that has passed the rule; as a command argument it is decoded and checked.
struct EventName {
  std::string value;
  friend bool operator==(const EventName&, const EventName&) = default;
};

// Lets command arguments be declared as EventName; a bad name fails with kEventNameArgumentError.
[[nodiscard]] ipc::Decoded<EventName> decode_json(const nlohmann::json& value, ipc::DecodeTag<EventName>);

}  // namespace kestu
