#include "kestu/event/commands.hpp"

namespace kestu::event_plugin {

namespace {

const nlohmann::json& or_null(const std::optional<nlohmann::json>& payload) {
  static const nlohmann::json null;
  return payload ? *payload : null;
}

}  // namespace

Result<EventId> listen(Listeners& listeners, const PageEndpoint& caller, runtime::PageId page, const EventName& event,
                       const EventTarget& target, std::uint32_t handler) {
  return listeners.listen_js(caller, page, event.value, target, handler);
}

Result<> unlisten(Listeners& listeners, const EventName& event, EventId event_id) {
  listeners.unlisten_js(event.value, event_id);
  return {};
}

Result<> emit(Listeners& listeners, const EventName& event, const std::optional<nlohmann::json>& payload) {
  return listeners.emit(event.value, or_null(payload));
}

Result<> emit_to(Listeners& listeners, const EventTarget& target, const EventName& event,
                 const std::optional<nlohmann::json>& payload) {
  return listeners.emit_to(target, event.value, or_null(payload));
}

}  // namespace kestu::event_plugin
