#include "core/event/scripts.hpp"

#include <iterator>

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
  // Built for every emission: the constant part is encoded once, and the ids, plain numbers,
  // are written as the JSON array they are without building one. A block, not a function
  // called on the spot: a page compiles every function it is sent, and a burst of events
  // would make it compile one per event.
  static const std::string head =
      fmt::format("{{ const fn = window[{}]; fn && fn({{event: ", json_string(scripts::kListenersFunctionName));
  std::string out;
  out.reserve(head.size() + event.size() + payload_json.size() + 11 * ids.size() + 32);
  out += head;
  out += json_string(event);
  out += ", payload: ";
  out += payload_json;
  out += "}, [";
  for (std::size_t i = 0; i < ids.size(); ++i) {
    if (i > 0) out += ',';
    fmt::format_to(std::back_inserter(out), "{}", ids[i]);
  }
  out += "]) }";
  return out;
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
