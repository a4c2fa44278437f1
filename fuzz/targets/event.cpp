// layer: core. Event names and event targets as pages send them. Input: a first line, checked
// as a raw name and read as JSON (a name argument and a target), and a second line read as
// JSON (a listener's target). The name rule agrees with an ASCII reference and holds per
// character, a refused argument carries the documented text, a decoded target writes back to
// itself, and delivery between two targets agrees with the table the bus documents.
#include <string>

#include "kestu/event/name.hpp"
#include "kestu/event/target.hpp"
#include "target.hpp"
#include "kestu/util/utf8.hpp"

namespace event_fuzz {

using kestu::EventTarget;
using kestu::fuzz::require;
using Json = nlohmann::json;
using Kind = EventTarget::Kind;

bool ascii_allowed(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '/' ||
         c == ':' || c == '_';
}

// Length of the UTF-8 sequence a lead byte starts (the text is known to be valid).
std::size_t sequence_length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  return 4;
}

void check_name(std::string_view name) {
  const bool valid = kestu::is_event_name_valid(name);
  if (!kestu::util::utf8::is_valid(name)) {
    require(!valid, "a name that is not UTF-8 is refused");
    return;
  }
  // The rule looks at one character at a time: the name passes exactly when each does.
  bool each = true;
  bool ascii = true;
  for (std::size_t i = 0; i < name.size();) {
    const std::size_t n = sequence_length(static_cast<unsigned char>(name[i]));
    const std::string_view one = name.substr(i, n);
    if (n == 1) {
      require(kestu::is_event_name_valid(one) == ascii_allowed(one[0]),
              "an ASCII character passes exactly when it is a letter, a digit or one of - / : _");
    } else {
      ascii = false;
    }
    each = each && kestu::is_event_name_valid(one);
    i += n;
  }
  require(valid == each, "a name passes exactly when each of its characters does");
  if (ascii) {
    bool reference = true;
    for (const char c : name) reference = reference && ascii_allowed(c);
    require(valid == reference, "an ASCII name agrees with the reference");
  }
  auto checked = kestu::check_event_name(name);
  require(checked.has_value() == valid, "the emitter's check agrees with the rule");
  if (!checked) require(checked.error().kind() == kestu::ErrorKind::IllegalEventName, "a bad name is an illegal event name");
}

void check_name_argument(const Json& value) {
  auto decoded = kestu::ipc::decode<kestu::EventName>(value);
  if (!value.is_string()) {
    require(!decoded, "a name argument that is not text is refused");
    require(decoded.error() == kestu::ipc::invalid_type(value, "a string"), "a name that is not text gets the type message");
    return;
  }
  const auto& text = value.get_ref<const std::string&>();
  require(decoded.has_value() == kestu::is_event_name_valid(text), "a name argument is taken exactly when it passes the rule");
  if (decoded) require(decoded->value == text, "a taken name is the text sent");
  else require(decoded.error() == kestu::kEventNameArgumentError, "a refused name argument gets the documented text");
}

struct KindName {
  Kind kind;
  std::string_view name;
  bool labelled;
};
constexpr KindName kKinds[] = {
    {Kind::Any, "Any", false},          {Kind::AnyLabel, "AnyLabel", true}, {Kind::App, "App", false},
    {Kind::Window, "Window", true},     {Kind::Webview, "Webview", true},   {Kind::WebviewWindow, "WebviewWindow", true},
};

// The target a JSON value stands for, by the written form: "kind" names one of the six, and
// the labelled kinds carry a text "label". Anything else is no target.
std::optional<EventTarget> reference_target(const Json& value) {
  if (!value.is_object() || !value.contains("kind") || !value["kind"].is_string()) return std::nullopt;
  for (const auto& k : kKinds) {
    if (value["kind"].get_ref<const std::string&>() != k.name) continue;
    if (!k.labelled) return EventTarget{k.kind, {}};
    if (!value.contains("label") || !value["label"].is_string()) return std::nullopt;
    return EventTarget{k.kind, value["label"].get<std::string>()};
  }
  return std::nullopt;
}

// The decoder's message for a value that is no target.
std::string reference_error(const Json& value) {
  using kestu::ipc::invalid_type;
  if (!value.is_object()) return invalid_type(value, "internally tagged enum EventTarget");
  if (!value.contains("kind")) return "missing field `kind`";
  const Json& kind = value["kind"];
  if (!kind.is_string()) return invalid_type(kind, "variant identifier");
  for (const auto& k : kKinds) {
    if (kind.get_ref<const std::string&>() != k.name) continue;
    if (!value.contains("label")) return "missing field `label`";
    return invalid_type(value["label"], "a string");
  }
  return "unknown variant `" + kind.get<std::string>() +
         "`, expected one of `Any`, `AnyLabel`, `App`, `Window`, `Webview`, `WebviewWindow`";
}

std::optional<EventTarget> check_target(const Json& value) {
  auto decoded = kestu::event_target_from_json(value);
  const auto reference = reference_target(value);
  require(decoded.has_value() == reference.has_value(), "a target decodes exactly when the reference reads one");
  if (!decoded) {
    require(decoded.error() == reference_error(value), "a refused target gets the decoder's message");
    return std::nullopt;
  }
  require(*decoded == *reference, "a decoded target is the one the reference reads");
  const Json written = kestu::event_target_to_json(*decoded);
  require(written.size() == (decoded->has_label() ? 2U : 1U), "a written target has kind and, when labelled, label only");
  auto again = kestu::event_target_from_json(written);
  require(again && *again == *decoded, "a written target reads back as itself");
  return *decoded;
}

// Whom an emission aimed at `e` reaches, by the bus's table.
bool reference_reaches(const EventTarget& e, const EventTarget& l) {
  if (l.kind == Kind::Any || e.kind == Kind::Any) return true;
  if (e.kind == Kind::App) return l.kind == Kind::App;
  if (l.kind == Kind::App || l.label != e.label) return false;
  if (e.kind == Kind::AnyLabel) return true;
  return l.kind == Kind::AnyLabel || l.kind == e.kind;
}

}  // namespace event_fuzz

KESTU_FUZZ_TARGET(event) {
  using namespace event_fuzz;
  const auto [first, second] = kestu::fuzz::split(data);
  check_name(first);
  // The JSON reader stops at a NUL byte; what the page sends never has one.
  if (first.find('\0') != std::string_view::npos || second.find('\0') != std::string_view::npos) return;
  const Json value = Json::parse(first, nullptr, false);
  if (value.is_discarded()) return;
  check_name_argument(value);
  const auto emission = check_target(value);
  const Json other = Json::parse(second, nullptr, false);
  if (other.is_discarded()) return;
  const auto listener = check_target(other);
  if (emission && listener) {
    require(kestu::target_reaches(*emission, *listener) == reference_reaches(*emission, *listener),
            "delivery between two targets agrees with the table");
  }
}
