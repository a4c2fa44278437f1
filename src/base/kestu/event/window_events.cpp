#include "kestu/event/window_events.hpp"

#include "kestu/util/utf8.hpp"

namespace kestu {

namespace {

using nlohmann::json;
namespace we = runtime::window_event;

json size_json(const runtime::PhysicalSize<std::uint32_t>& size) {
  return json{{"width", size.width}, {"height", size.height}};
}

template <class T>
json position_json(const runtime::PhysicalPosition<T>& position) {
  return json{{"x", position.x}, {"y", position.y}};
}

struct Payload {
  std::string event;
  json payload;
  bool drag = false;
};

Result<Payload> drag_payload(const runtime::DragDropEvent& drag) {
  using Kind = runtime::DragDropEvent::Kind;
  if (drag.kind == Kind::Leave) return Payload{"kestu://drag-leave", nullptr, true};
  json payload = json::object();
  if (drag.kind != Kind::Over) {
    json paths = json::array();
    for (const auto& path : drag.paths) {
      if (!util::utf8::is_valid(path)) return fail(ErrorKind::Json, "path contains invalid UTF-8 characters");
      paths.push_back(path);
    }
    payload["paths"] = std::move(paths);
  }
  payload["position"] = position_json(drag.position);
  const char* name = drag.kind == Kind::Enter ? "kestu://drag-enter"
                     : drag.kind == Kind::Over ? "kestu://drag-over"
                                               : "kestu://drag-drop";
  return Payload{name, std::move(payload), true};
}

struct PayloadOf {
  Result<Payload> operator()(const we::Resized& e) const { return Payload{"kestu://resize", size_json(e.size)}; }
  Result<Payload> operator()(const we::Moved& e) const { return Payload{"kestu://move", position_json(e.position)}; }
  Result<Payload> operator()(const we::CloseRequested&) const {
    return Payload{std::string(kCloseRequestedEvent), nullptr};
  }
  Result<Payload> operator()(const we::Destroyed&) const { return Payload{"kestu://destroyed", nullptr}; }
  Result<Payload> operator()(const we::Focused& e) const {
    return Payload{e.focused ? "kestu://focus" : "kestu://blur", nullptr};
  }
  Result<Payload> operator()(const we::ScaleFactorChanged& e) const {
    return Payload{"kestu://scale-change", json{{"scaleFactor", e.scale_factor}, {"size", size_json(e.size)}}};
  }
  Result<Payload> operator()(const we::DragDrop& e) const { return drag_payload(e.event); }
  Result<Payload> operator()(const we::ThemeChanged& e) const {
    return Payload{"kestu://theme-changed", e.theme == runtime::Theme::Dark ? "dark" : "light"};
  }
};

}  // namespace

bool WindowEmission::reaches(const EventTarget& listener) const {
  if (target) return target_reaches(*target, listener);
  using Kind = EventTarget::Kind;
  return listener.kind == Kind::Any ||
         ((listener.kind == Kind::Window || listener.kind == Kind::WebviewWindow) && listener.label == window_label);
}

Result<WindowEmission> window_event_emission(const std::string& window_label, bool is_webview_window,
                                             const runtime::WindowEvent& event) {
  auto payload = std::visit(PayloadOf{}, event);
  if (!payload) return fail(std::move(payload.error()));
  WindowEmission out{std::move(payload->event), std::move(payload->payload), std::nullopt, window_label};
  if (payload->drag)
    out.target = is_webview_window ? EventTarget::any_label(window_label) : EventTarget::window(window_label);
  return out;
}

Result<> emit_window_event(Listeners& listeners, const std::string& window_label, bool is_webview_window,
                           const runtime::WindowEvent& event) {
  if (const auto* close = std::get_if<we::CloseRequested>(&event)) {
    auto held = listeners.js_listeners_for_window(std::string(kCloseRequestedEvent), window_label);
    if (!held.empty()) {
      close->signal.prevent();
      listeners.close_requests.hold(window_label, std::move(held));
    }
  } else if (std::holds_alternative<we::Destroyed>(event)) {
    listeners.close_requests.forget(window_label);
  }
  auto emission = window_event_emission(window_label, is_webview_window, event);
  if (!emission) return fail(std::move(emission.error()));
  if (emission->target) return listeners.emit_to(*emission->target, emission->event, emission->payload);
  return listeners.emit_filter(emission->event, emission->payload,
                               [e = *emission](const EventTarget& listener) { return e.reaches(listener); });
}

Result<> emit_window_created(Listeners& listeners, const std::string& window_label) {
  return listeners.emit(std::string(kWindowCreatedEvent), nlohmann::json{{"label", window_label}});
}

}  // namespace kestu
