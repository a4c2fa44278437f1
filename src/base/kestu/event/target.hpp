#pragma once
// Whom an emission is aimed at, or what a listener wants to hear.
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "kestu/ipc/json_decode.hpp"

namespace kestu {

struct EventTarget {
  enum class Kind : std::uint8_t { Any, AnyLabel, App, Window, Webview, WebviewWindow };

  Kind kind = Kind::Any;
  // Empty for the kinds without a label.
  std::string label;

  // One constructor per kind; any_label(label) means every window and web view of that label.
  static EventTarget any() { return {Kind::Any, {}}; }
  static EventTarget any_label(std::string label) { return {Kind::AnyLabel, std::move(label)}; }
  static EventTarget app() { return {Kind::App, {}}; }
  static EventTarget window(std::string label) { return {Kind::Window, std::move(label)}; }
  static EventTarget webview(std::string label) { return {Kind::Webview, std::move(label)}; }
  static EventTarget webview_window(std::string label) { return {Kind::WebviewWindow, std::move(label)}; }

  // False for Any and App, whose label is empty.
  [[nodiscard]] bool has_label() const { return kind != Kind::Any && kind != Kind::App; }

  friend bool operator==(const EventTarget&, const EventTarget&) = default;
};

// The kind's name as pages write it ("Any", "AnyLabel", "App", "Window", "Webview", "WebviewWindow").
[[nodiscard]] std::string_view event_target_kind_name(EventTarget::Kind kind);

// {"kind": "Window", "label": "main"}; the kinds without a label have no "label" member.
[[nodiscard]] nlohmann::json event_target_to_json(const EventTarget& target);

// The reverse; unknown members are ignored, as pages may send more than the target needs.
[[nodiscard]] std::expected<EventTarget, std::string> event_target_from_json(const nlohmann::json& value);

// Lets command arguments be declared as EventTarget.
[[nodiscard]] ipc::Decoded<EventTarget> decode_json(const nlohmann::json& value, ipc::DecodeTag<EventTarget>);

// Whether a listener registered for `listener` hears an emission aimed at `emission`.
// A listener for Any hears everything; an emission aimed at Any reaches every listener.
[[nodiscard]] bool target_reaches(const EventTarget& emission, const EventTarget& listener);

}  // namespace kestu
