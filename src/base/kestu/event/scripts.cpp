#include "kestu/event/scripts.hpp"

#include <algorithm>
#include <iterator>

#include <fmt/format.h>

#include "kestu/scripts/scripts.hpp"

namespace kestu {

namespace {

std::string json_string(std::string_view text) {
  // Event names are almost always plain ASCII that needs no escape; they are quoted for every
  // emission, so spare them the JSON document.
  const bool plain = std::ranges::all_of(text, [](char c) { return c >= 0x20 && c < 0x7f && c != '"' && c != '\\'; });
  if (plain) return fmt::format("\"{}\"", text);
  return json_text_lossy(nlohmann::json(std::string(text)));
}

}  // namespace

std::string json_text_lossy(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string event_delivery(std::string_view event, std::string_view payload_json, std::span<const EventId> ids) {
  // Built for every emission and read as data by the page (see script_batch.hpp): nothing but
  // JSON, and as short as it can be, since the page reads it once per event. The ids, plain
  // numbers, are written as the JSON array they are without building one.
  std::string out;
  out.reserve(event.size() + payload_json.size() + 11 * ids.size() + 12);
  out += '[';
  out += json_string(event);
  out += ',';
  out += payload_json;
  out += ",[";
  for (std::size_t i = 0; i < ids.size(); ++i) {
    if (i > 0) out += ',';
    fmt::format_to(std::back_inserter(out), "{}", ids[i]);
  }
  out += "]]";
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
