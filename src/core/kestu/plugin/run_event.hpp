#pragma once
// Events of the running application, as plugins and the application callback receive them.
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "kestu/desktop/events.hpp"

namespace kestu {

// Window events are the runtime's; a close request carries the decision channel whose
// prevent() keeps the window open.
using WindowEvent = runtime::WindowEvent;
using CloseRequestApi = runtime::CloseSignal;
using runtime::DragDropEvent;
using runtime::ExitRequestedEventAction;

namespace run_event {
struct Exit {};
struct ExitRequested {
  std::optional<int> code;
  std::shared_ptr<util::oneshot::Sender<ExitRequestedEventAction>> reply;
  // Asks the application to keep running; only the first answer counts.
  void prevent_exit() const {
    if (reply) reply->send(ExitRequestedEventAction::Prevent);
  }
};
struct WindowEvent {
  std::string label;
  kestu::WindowEvent event;
};
struct Ready {};
struct Resumed {};
struct MainEventsCleared {};
struct MenuEvent {
  std::string id;
};
}  // namespace run_event

using RunEvent = std::variant<run_event::Exit, run_event::ExitRequested, run_event::WindowEvent, run_event::Ready,
                              run_event::Resumed, run_event::MainEventsCleared, run_event::MenuEvent>;

// A short name of the event's kind, for logs and tests.
[[nodiscard]] const char* run_event_name(const RunEvent& event);

}  // namespace kestu
