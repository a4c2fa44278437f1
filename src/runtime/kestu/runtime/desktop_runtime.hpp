#pragma once
// The runtime over GTK 3: owns the event loop on the main thread, the window store, and the
// queue through which every other thread reaches native objects.
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "kestu/desktop/context.hpp"
#include "kestu/desktop/runtime.hpp"
#include "kestu/runtime/factory.hpp"
#include "kestu/runtime/window_store.hpp"

namespace kestu::runtime {


// What a native window reports, queued to the loop so that no handler runs inside a GTK signal.
struct NativeWindowEvent {
  enum class Kind : std::uint8_t { Resized, Moved, CloseRequested, Destroyed, Focused, ScaleFactorChanged, ThemeChanged };
  Kind kind;
  WindowId id;
  PhysicalPosition<std::int32_t> position{};
  bool focused = false;
  double scale_factor = 1.0;
  Theme theme = Theme::Light;
};

class WebContextStore;
class ExtensionHost;
class NativeExtension;


class DesktopRuntime final : public RuntimeContext, public Runtime, public std::enable_shared_from_this<DesktopRuntime> {
 public:
  // Initialises GTK on the calling thread, which becomes the main thread.
  static Result<std::shared_ptr<DesktopRuntime>> init(InitArgs args);
  ~DesktopRuntime() override;

  // Queues the message and wakes the loop once per batch; fails once the loop has ended.
  Result<> post(Message message) override;
  [[nodiscard]] bool webview_runtime_installed() const override { return webview_runtime_installed_; }
  // A handle for any thread; it shares this runtime.
  [[nodiscard]] DesktopRuntimeHandle handle() override { return DesktopRuntimeHandle(shared_from_this()); }
  // Main thread: runs the loop, delivers Ready first and Exit last, then ends the process with status 0.
  [[noreturn]] void run(RunEventHandler handler) override;

  // Main thread: queue a native window event for the loop.
  void push_native_event(NativeWindowEvent event);

  // Main thread: the web contexts by data directory, and the native windows by id.
  [[nodiscard]] WebContextStore& web_contexts() { return *web_contexts_; }
  [[nodiscard]] WindowsStore& windows() { return windows_; }
  struct LocatedWebview {
    std::shared_ptr<WindowWrapper> window;
    std::shared_ptr<WebviewWrapper> webview;
  };
  // Main thread: the web view with this id, in whichever window holds it now (both empty when
  // none does).
  [[nodiscard]] LocatedWebview locate_webview(WebviewId id) const;
  // Main thread: the application's native extensions, in the order they are told of things.
  [[nodiscard]] const std::vector<std::shared_ptr<NativeExtension>>& extensions() const { return extensions_; }
  // Hands the extensions over and tells each that the runtime is up.
  void attach_extensions(std::vector<std::shared_ptr<NativeExtension>> extensions);
  // How the application names itself (program class, automation), as InitArgs gave it.
  [[nodiscard]] const std::string& application_name() const { return args_.application_name; }
  struct Version {
    unsigned major, minor, patch;
  };
  // The application's version as InitArgs gave it, for automation sessions.
  [[nodiscard]] Version application_version() const {
    return {args_.application_version[0], args_.application_version[1], args_.application_version[2]};
  }

 protected:
  void handle_user_message(Message message) override;

 private:
  explicit DesktopRuntime(InitArgs args);

  static gboolean dispatch_cb(gpointer self) noexcept;
  static gboolean main_events_cleared_cb(gpointer self) noexcept;
  void dispatch_queued();
  void deliver(RunEvent event);
  void schedule_main_events_cleared();
  enum class Via : std::uint8_t { Queue, Inline };
  void handle_queued(Message message);
  void route(Message message, Via via);
  void execute_window_message(msg::Window request);
  void deliver_drag_event(WindowId id, DragDropEvent event);
  void handle_native(const NativeWindowEvent& event);
  void call_window_listeners(WindowWrapper& window, const WindowEvent& event);
  void on_close_requested(WindowId id);
  void on_window_close(WindowId id);
  void run_exit_request();
  void create_window(msg::CreateWindow request);
  void execute_webview_request(msg::Webview request);
  Result<> move_webview(const LocatedWebview& found, WindowId to);
  void execute_target_request(EventLoopWindowTargetMessage request);

  InitArgs args_;
  bool webview_runtime_installed_ = false;
  GMainContext* main_context_ = nullptr;
  GMainLoop* loop_ = nullptr;
  GSource* source_ = nullptr;
  std::unique_ptr<WebContextStore> web_contexts_;
  std::unique_ptr<ExtensionHost> extension_host_;
  std::vector<std::shared_ptr<NativeExtension>> extensions_;

  std::mutex queue_mutex_;
  std::deque<Message> queue_;
  bool loop_gone_ = false;
  bool wake_pending_ = false;
  // Whether the loop's queue source has work: messages posted or native events pushed.
  std::atomic<bool> queue_pending_{false};

  // Main thread only.
  std::deque<NativeWindowEvent> native_events_;
  WindowsStore windows_;
  RunEventHandler handler_;
  bool exit_decided_ = false;
  bool ready_sent_ = false;
  guint cleared_source_ = 0;
};

}  // namespace kestu::runtime
