#pragma once
// The scripts the event bus evaluates in pages. Every value inserted into them is JSON-encoded,
// so nothing a page sent can change the shape of the script.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "kestu/event/target.hpp"

namespace kestu {

using EventId = std::uint32_t;

// JSON text that never fails: bytes that are not UTF-8 become U+FFFD rather than an exception.
[[nodiscard]] std::string json_text_lossy(const nlohmann::json& value);

// One delivery for the page's delivery function: the event, its payload and the ids of the
// page's listeners that should hear it, as the JSON array [event, payload, ids]. The function is
// called with a list of these (see runtime/script_batch.hpp); `payload_json` is inserted as it
// is, so it must be JSON text.
[[nodiscard]] std::string event_delivery(std::string_view event, std::string_view payload_json,
                                         std::span<const EventId> ids);

// Creates the page half of a listener: the entry under `id` in the page's listener object,
// with the listener's target and the page callback that runs on delivery.
[[nodiscard]] std::string listener_registration_script(std::string_view event, EventId id,
                                                       const EventTarget& target, std::uint32_t handler);

}  // namespace kestu
