#pragma once
// How a window's events reach listeners under the built-in "kestu://" names.
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "kestu/event/listeners.hpp"
#include "kestu/desktop/events.hpp"

namespace kestu {

inline constexpr std::string_view kCloseRequestedEvent = "kestu://close-requested";
inline constexpr std::string_view kWindowCreatedEvent = "kestu://window-created";

struct WindowEmission {
  std::string event;
  nlohmann::json payload;
  // Drag and drop is aimed at this target; every other event goes to the listeners of the
  // window itself (see reaches()).
  std::optional<EventTarget> target;
  std::string window_label;

  // Whether a listener with this target hears the emission.
  [[nodiscard]] bool reaches(const EventTarget& listener) const;
};

// The event name, payload and audience of one window event. `is_webview_window` (every web view
// of the window carries the window's label) aims drag and drop at AnyLabel instead of Window.
// A dropped path that is not UTF-8 fails with "path contains invalid UTF-8 characters".
[[nodiscard]] Result<WindowEmission> window_event_emission(const std::string& window_label, bool is_webview_window,
                                                           const runtime::WindowEvent& event);

// The emission part of a window's event routing. For a close request, a page listening for it on
// this window takes the decision, so the close is prevented and held for the page's answer
// (close_requests.hpp) before the event goes out.
Result<> emit_window_event(Listeners& listeners, const std::string& window_label, bool is_webview_window,
                           const runtime::WindowEvent& event);

// "kestu://window-created" to every listener, with {"label": window_label}.
Result<> emit_window_created(Listeners& listeners, const std::string& window_label);

}  // namespace kestu
