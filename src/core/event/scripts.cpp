#include "core/event/scripts.hpp"

#include <fmt/format.h>

#include "core/scripts/scripts.hpp"

namespace kestu {

namespace {

std::string json_string(std::string_view text) { return json_text_lossy(nlohmann::json(std::string(text))); }

}  // namespace

std::string json_text_lossy(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string event_delivery_script(std::string_view event, std::string_view payload_json,
                                  std::span<const EventId> ids) {
  return fmt::format("(function () {{ const fn = window[{}]; fn && fn({{event: {}, payload: {}}}, {}) }})()",
                     json_string(scripts::kListenersFunctionName), json_string(event), payload_json,
                     json_text_lossy(nlohmann::json(std::vector<EventId>(ids.begin(), ids.end()))));
}

std::string listener_registration_script(std::string_view event, EventId id, const EventTarget& target,
                                         std::uint32_t handler) {
  const std::string object = json_string(scripts::kListenersObjectName);
  const std::string name = json_string(event);
  return fmt::format(
      "(function () {{\n"
      "  if (window[{0}] === void 0) {{\n"
      "    Object.defineProperty(window, {0}, {{ value: Object.create(null) }});\n"
      "  }}\n"
      "  if (window[{0}][{1}] === void 0) {{\n"
      "    Object.defineProperty(window[{0}], {1}, {{ value: Object.create(null) }});\n"
      "  }}\n"
      "  const eventListeners = window[{0}][{1}];\n"
      "  const listener = {{ target: {2}, handlerId: {3} }};\n"
      "  Object.defineProperty(eventListeners, {4}, {{ value: listener, configurable: true }});\n"
      "}})()",
      object, name, json_text_lossy(event_target_to_json(target)), handler, json_string(std::to_string(id)));
}

}  // namespace kestu
