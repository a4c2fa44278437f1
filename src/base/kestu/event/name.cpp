#include "kestu/event/name.hpp"

#include "kestu/desktop/pending.hpp"

namespace kestu {

// Event names and window labels follow the same character rule.
bool is_event_name_valid(std::string_view name) { return runtime::is_label_valid(name); }

Result<> check_event_name(std::string_view name) {
  if (!is_event_name_valid(name)) return fail(ErrorKind::IllegalEventName, std::string(name));
  return {};
}

ipc::Decoded<EventName> decode_json(const nlohmann::json& value, ipc::DecodeTag<EventName>) {
  auto text = ipc::decode<std::string>(value);
  if (!text) return std::unexpected(std::move(text.error()));
  if (!is_event_name_valid(*text)) return std::unexpected(std::string(kEventNameArgumentError));
  return EventName{std::move(*text)};
}

}  // namespace kestu
