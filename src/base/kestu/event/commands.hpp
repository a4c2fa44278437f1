#pragma once
// The `event` plugin's commands, as functions over the bus. The caller decodes the arguments
// (EventName and EventTarget are decodable command arguments) and names the calling web view.
#include <cstdint>
#include <optional>

#include <nlohmann/json.hpp>

#include "kestu/event/listeners.hpp"
#include "kestu/event/name.hpp"

namespace kestu::event_plugin {

inline constexpr std::string_view kPluginName = "event";

// "event", "target", "handler": registers a page listener for the calling page.
[[nodiscard]] Result<EventId> listen(Listeners& listeners, const PageEndpoint& caller, runtime::PageId page,
                                     const EventName& event, const EventTarget& target, std::uint32_t handler);

// "event", "eventId": answers null whether or not the id was known.
[[nodiscard]] Result<> unlisten(Listeners& listeners, const EventName& event, EventId event_id);

// "event", "payload" (optional; absent means null).
[[nodiscard]] Result<> emit(Listeners& listeners, const EventName& event, const std::optional<nlohmann::json>& payload);

// "target", "event", "payload".
[[nodiscard]] Result<> emit_to(Listeners& listeners, const EventTarget& target, const EventName& event,
                               const std::optional<nlohmann::json>& payload);

}  // namespace kestu::event_plugin
