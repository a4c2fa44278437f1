#include "kestu/event/target.hpp"

#include <array>
#include <utility>

#include <fmt/format.h>

namespace kestu {

namespace {

constexpr std::array<std::pair<EventTarget::Kind, std::string_view>, 6> kKinds{{
    {EventTarget::Kind::Any, "Any"},
    {EventTarget::Kind::AnyLabel, "AnyLabel"},
    {EventTarget::Kind::App, "App"},
    {EventTarget::Kind::Window, "Window"},
    {EventTarget::Kind::Webview, "Webview"},
    {EventTarget::Kind::WebviewWindow, "WebviewWindow"},
}};

constexpr std::string_view kExpectedKinds = "`Any`, `AnyLabel`, `App`, `Window`, `Webview`, `WebviewWindow`";

}  // namespace

std::string_view event_target_kind_name(EventTarget::Kind kind) {
  for (const auto& [k, name] : kKinds)
    if (k == kind) return name;
  return "Any";
}

nlohmann::json event_target_to_json(const EventTarget& target) {
  nlohmann::json out = nlohmann::json::object();
  out["kind"] = std::string(event_target_kind_name(target.kind));
  if (target.has_label()) out["label"] = target.label;
  return out;
}

std::expected<EventTarget, std::string> event_target_from_json(const nlohmann::json& value) {
  if (!value.is_object()) return std::unexpected(ipc::invalid_type(value, "internally tagged enum EventTarget"));
  const auto kind_it = value.find("kind");
  if (kind_it == value.end()) return std::unexpected(std::string("missing field `kind`"));
  if (!kind_it->is_string()) return std::unexpected(ipc::invalid_type(*kind_it, "variant identifier"));
  const auto& kind_name = kind_it->get_ref<const std::string&>();

  EventTarget target;
  bool known = false;
  for (const auto& [k, name] : kKinds) {
    if (name == kind_name) {
      target.kind = k;
      known = true;
      break;
    }
  }
  if (!known) return std::unexpected(fmt::format("unknown variant `{}`, expected one of {}", kind_name, kExpectedKinds));
  if (!target.has_label()) return target;

  const auto label_it = value.find("label");
  if (label_it == value.end()) return std::unexpected(std::string("missing field `label`"));
  if (!label_it->is_string()) return std::unexpected(ipc::invalid_type(*label_it, "a string"));
  target.label = label_it->get<std::string>();
  return target;
}

ipc::Decoded<EventTarget> decode_json(const nlohmann::json& value, ipc::DecodeTag<EventTarget>) {
  return event_target_from_json(value);
}

bool target_reaches(const EventTarget& emission, const EventTarget& listener) {
  using Kind = EventTarget::Kind;
  if (listener.kind == Kind::Any || emission.kind == Kind::Any) return true;
  switch (emission.kind) {
    case Kind::AnyLabel: return listener.has_label() && listener.label == emission.label;
    case Kind::Window:
    case Kind::Webview:
    case Kind::WebviewWindow:
      return (listener.kind == Kind::AnyLabel || listener.kind == emission.kind) && listener.label == emission.label;
    case Kind::App: return listener.kind == Kind::App;
    case Kind::Any: return true;
  }
  return false;
}

}  // namespace kestu
