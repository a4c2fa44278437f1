#pragma once
// The runtime handle: what any thread may ask of the runtime as a whole.
#include <memory>

#include "kestu/desktop/dispatcher.hpp"

namespace kestu::runtime {

// A window the runtime has created, with its web view if it was asked for one.
struct DetachedWebview {
  std::string label;
  DesktopWebviewDispatcher dispatcher;
};
struct DetachedWindow {
  WindowId id;
  std::string label;
  DesktopWindowDispatcher dispatcher;
  std::optional<DetachedWebview> webview;
};

class DesktopRuntimeHandle {
 public:
  // Made by the runtime; copies share its context and may be used from any thread.
  explicit DesktopRuntimeHandle(RuntimeContextPtr ctx) : ctx_(std::move(ctx)) {}

  // The way to the main thread behind this handle, and its id counters.
  [[nodiscard]] const RuntimeContextPtr& context() const { return ctx_; }

  // Creates the window (and its web view) on the main thread and answers once they exist, or
  // with the runtime's error when they could not be made; from another thread it waits for
  // the main thread. `attach` runs there as soon as they exist, before the main thread takes
  // anything else: what it registers is in place before the window's first event.
  Result<DetachedWindow> create_window(PendingWindow pending,
                                       util::UniqueFunction<void(const DetachedWindow&)> attach = {}) const;
  // Runs the task at once on the main thread; from any other thread it is queued for the loop.
  Result<> run_on_main_thread(util::UniqueFunction<void()> task) const { return ctx_->send(msg::Task{std::move(task)}); }
  // The pointer's place; a worker waits for the main thread's answer.
  Result<PhysicalPosition<double>> cursor_position() const {
    return request_and_wait<target_msg::CursorPosition>(
        *ctx_, [](target_msg::CursorPosition r) { return Message{msg::EventLoopWindowTarget{std::move(r)}}; });
  }
  // Absent follows the desktop's colour scheme again.
  Result<> set_theme(std::optional<Theme> theme) const {
    return ctx_->send(msg::EventLoopWindowTarget{target_msg::SetTheme{theme}});
  }
  // Posts an application event to the loop; fails with EventLoopClosed once it has ended.
  Result<> send_event(EventLoopMessage message) const {
    if (auto r = ctx_->post(msg::UserEvent{std::move(message)}); !r) return fail(ErrorKind::EventLoopClosed);
    return {};
  }

 private:
  RuntimeContextPtr ctx_;
};

}  // namespace kestu::runtime
