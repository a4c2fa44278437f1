#pragma once
// What the runtime reports: window events and the run events of the event loop.
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "kestu/desktop/types.hpp"

namespace kestu::runtime {

// The decision channel of one close request: any receiver may ask to keep the window open;
// the runtime reads it once, without waiting, after every receiver has seen the request.
class CloseSignal {
 public:
  // Copies share one decision, so every receiver of the request sees the same flag.
  CloseSignal() : prevented_(std::make_shared<std::atomic<bool>>(false)) {}
  // Keeps the window open; counts only while the runtime has not read the decision yet.
  void prevent() const { prevented_->store(true, std::memory_order_relaxed); }
  // Whether any receiver asked to keep the window.
  [[nodiscard]] bool prevented() const { return prevented_->load(std::memory_order_relaxed); }

 private:
  std::shared_ptr<std::atomic<bool>> prevented_;
};

namespace window_event {
struct Resized { PhysicalSize<std::uint32_t> size; };
struct Moved { PhysicalPosition<std::int32_t> position; };
struct CloseRequested { CloseSignal signal; };
struct Destroyed {};
struct Focused { bool focused; };
struct ScaleFactorChanged { double scale_factor; PhysicalSize<std::uint32_t> size; };
struct DragDrop { DragDropEvent event; };
struct ThemeChanged { Theme theme; };
}  // namespace window_event

using WindowEvent = std::variant<window_event::Resized, window_event::Moved, window_event::CloseRequested,
                                 window_event::Destroyed, window_event::Focused,
                                 window_event::ScaleFactorChanged, window_event::DragDrop,
                                 window_event::ThemeChanged>;

using WindowEventListener = std::function<void(const WindowEvent&)>;

// Web views raise no events of their own on this platform; the type keeps the listener seam.
struct WebviewEvent {};
using WebviewEventListener = std::function<void(const WebviewEvent&)>;

enum class ExitRequestedEventAction : std::uint8_t { Prevent };

// Events posted to the loop by the application itself (native menu activations).
struct EventLoopMessage {
  std::string menu_event_id;
};

namespace run_event {
struct Exit {};
struct ExitRequested {
  std::optional<int> code;
  // Held by value so that several receivers can answer; the runtime reads one answer.
  std::shared_ptr<util::oneshot::Sender<ExitRequestedEventAction>> reply;
};
struct WindowEvent { std::string label; runtime::WindowEvent event; };
struct Ready {};
struct Resumed {};
struct MainEventsCleared {};
struct UserEvent { EventLoopMessage message; };
}  // namespace run_event

using RunEvent = std::variant<run_event::Exit, run_event::ExitRequested, run_event::WindowEvent, run_event::Ready,
                              run_event::Resumed, run_event::MainEventsCleared, run_event::UserEvent>;

}  // namespace kestu::runtime
