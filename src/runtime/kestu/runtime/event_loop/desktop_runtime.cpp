#include "kestu/runtime/desktop_runtime.hpp"

#include <fmt/format.h>
#include <gtk/gtk.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>

#include "kestu/desktop/script_batch.hpp"
#include "kestu/runtime/window/app_theme.hpp"
#include "kestu/runtime/window/cursor_position.hpp"
#include "kestu/runtime/log.hpp"
#include "kestu/runtime/menu/presenter.hpp"
#include "kestu/runtime/pending_replies.hpp"
#include "kestu/runtime/extension.hpp"
#include "kestu/runtime/webview/place.hpp"
#include "kestu/runtime/webview/web_context.hpp"
#include "kestu/runtime/window/create.hpp"
#include "kestu/util/glib.hpp"
#include "kestu/util/overloaded.hpp"
#include "kestu/util/task/workers.hpp"
#include "kestu/util/task/boundary.hpp"

namespace kestu::runtime {

namespace {

// The loop's queue as a GLib source: ready whenever messages are waiting, so one wake-up of
// the main context drains everything posted since the last dispatch.
struct QueueSource {
  GSource base;
  std::atomic<bool>* pending;
};

gboolean queue_prepare(GSource* s, gint* timeout) noexcept {
  *timeout = -1;
  return reinterpret_cast<QueueSource*>(s)->pending->load(std::memory_order_acquire);
}
gboolean queue_check(GSource* s) noexcept {
  return reinterpret_cast<QueueSource*>(s)->pending->load(std::memory_order_acquire);
}
gboolean queue_dispatch(GSource*, GSourceFunc callback, gpointer data) noexcept {
  return callback ? callback(data) : G_SOURCE_CONTINUE;
}
GSourceFuncs queue_funcs = {queue_prepare, queue_check, queue_dispatch, nullptr, nullptr, nullptr};

bool on_process_main_thread() { return syscall(SYS_gettid) == getpid(); }

}  // namespace

RuntimeFactory desktop_runtime() {
  return [](const InitArgs& args) -> Result<std::shared_ptr<Runtime>> {
    auto rt = DesktopRuntime::init(args);
    if (!rt) return std::unexpected(rt.error());
    return std::shared_ptr<Runtime>(std::move(*rt));
  };
}

DesktopRuntime::DesktopRuntime(InitArgs args) : args_(std::move(args)) {}

DesktopRuntime::~DesktopRuntime() = default;

Result<std::shared_ptr<DesktopRuntime>> DesktopRuntime::init(InitArgs args) {
  if (!args.any_thread && !on_process_main_thread()) {
    fatal("Initializing the event loop outside of the main thread is a significant cross-platform compatibility "
          "hazard. If you really, absolutely need to create an event loop on a different thread, build the "
          "application with `Builder::any_thread()`.");
  }
  // Windows carry WM_CLASS (and on Wayland the app id) from these, and launchers match them
  // against the desktop entry named after the application; the name the program was started
  // under (a build tree's binary, an installed one) would otherwise decide it.
  if (!args.application_name.empty()) {
    g_set_prgname(args.application_name.c_str());
    gdk_set_program_class(args.application_name.c_str());
  }
  if (!gtk_init_check(nullptr, nullptr)) fatal("Failed to initialize gtk backend!");

  auto rt = std::shared_ptr<DesktopRuntime>(new DesktopRuntime(std::move(args)));
  rt->main_context_ = g_main_context_default();
  rt->loop_ = g_main_loop_new(rt->main_context_, FALSE);
  rt->webview_runtime_installed_ = webkit_get_major_version() > 0;
  rt->web_contexts_ = std::make_unique<WebContextStore>();
  install_menu_presenter();

  auto* source = reinterpret_cast<QueueSource*>(g_source_new(&queue_funcs, sizeof(QueueSource)));
  source->pending = &rt->queue_pending_;
  g_source_set_callback(&source->base, &DesktopRuntime::dispatch_cb, rt.get(), nullptr);
  g_source_set_priority(&source->base, G_PRIORITY_DEFAULT);
  g_source_attach(&source->base, rt->main_context_);
  rt->source_ = &source->base;

  if (rt->args_.application_id) {
    // With an id, a second start hands its activation to the running process and ends.
    GtkApplication* app = gtk_application_new(rt->args_.application_id->c_str(), G_APPLICATION_DEFAULT_FLAGS);
    util::GErrorPtr error;
    if (g_application_register(G_APPLICATION(app), nullptr, error.out()) &&
        g_application_get_is_remote(G_APPLICATION(app))) {
      g_application_activate(G_APPLICATION(app));
      std::exit(0);
    }
  }
  return rt;
}

Result<> DesktopRuntime::post(Message message) {
  {
    std::lock_guard lock(queue_mutex_);
    if (loop_gone_) return fail(ErrorKind::FailedToSendMessage);
    queue_.push_back(std::move(message));
    if (wake_pending_) return {};
    wake_pending_ = true;
  }
  queue_pending_.store(true, std::memory_order_release);
  g_main_context_wakeup(main_context_);
  return {};
}

void DesktopRuntime::push_native_event(NativeWindowEvent event) {
  native_events_.push_back(event);
  queue_pending_.store(true, std::memory_order_release);
}

gboolean DesktopRuntime::dispatch_cb(gpointer self) noexcept {
  (void)util::guarded("message queue", [&] { static_cast<DesktopRuntime*>(self)->dispatch_queued(); });
  return G_SOURCE_CONTINUE;
}

void DesktopRuntime::dispatch_queued() {
  queue_pending_.store(false, std::memory_order_release);
  // Native events first: they were raised before anything their handlers post.
  while (!native_events_.empty()) {
    auto event = native_events_.front();
    native_events_.pop_front();
    (void)util::guarded("native window event", [&] { handle_native(event); });
  }
  std::deque<Message> batch;
  {
    std::lock_guard lock(queue_mutex_);
    batch.swap(queue_);
    wake_pending_ = false;
  }
  join_queued_scripts(batch);
  for (auto& message : batch) {
    (void)util::guarded("queued message", [&] { handle_queued(std::move(message)); });
    while (!native_events_.empty()) {
      auto event = native_events_.front();
      native_events_.pop_front();
      (void)util::guarded("native window event", [&] { handle_native(event); });
    }
  }
  schedule_main_events_cleared();
}

void DesktopRuntime::schedule_main_events_cleared() {
  if (cleared_source_ != 0 || exit_decided_) return;
  cleared_source_ = g_idle_add_full(G_PRIORITY_LOW, &DesktopRuntime::main_events_cleared_cb, this, nullptr);
}

gboolean DesktopRuntime::main_events_cleared_cb(gpointer self) noexcept {
  auto* rt = static_cast<DesktopRuntime*>(self);
  rt->cleared_source_ = 0;
  (void)util::guarded("main events cleared", [&] { rt->deliver(run_event::MainEventsCleared{}); });
  return G_SOURCE_REMOVE;
}

void DesktopRuntime::deliver(RunEvent event) {
  for (const auto& extension : extensions_)
    (void)util::guarded("a run event", [&] { extension->run_event(event); });
  if (handler_) (void)util::guarded("run event handler", [&] { handler_(std::move(event)); });
}

void DesktopRuntime::run(RunEventHandler handler) {
  handler_ = std::move(handler);
  ready_sent_ = true;
  deliver(run_event::Ready{});
  schedule_main_events_cleared();
  if (!exit_decided_) g_main_loop_run(loop_);
  // Nothing will answer what is still queued or what WebKit was to answer later: dropping it
  // tells every worker waiting on it, so that the workers can finish and be joined before
  // static destructors run under them.
  std::deque<Message> unanswered;
  {
    std::lock_guard lock(queue_mutex_);
    loop_gone_ = true;
    unanswered.swap(queue_);
  }
  unanswered.clear();
  pending_replies().drop_all();
  deliver(run_event::Exit{});
  util::workers().shutdown();
  std::fflush(stdout);
  std::fflush(stderr);
  std::exit(0);
}

void DesktopRuntime::handle_queued(Message message) { route(std::move(message), Via::Queue); }

void DesktopRuntime::handle_user_message(Message message) { route(std::move(message), Via::Inline); }

// Every message kind and what takes it. A few requests belong to the loop alone: closing and
// destroying a window end it under whoever asked, so they only ever run from the queue, and
// events for the application are delivered by the loop, never inside a caller.
void DesktopRuntime::route(Message message, Via via) {
  const bool queued = via == Via::Queue;
  std::visit(util::Overloaded{
                 [](msg::Task& t) { (void)util::guarded("main-thread task", t.run); },
                 [&](msg::Window& w) {
                   if (std::holds_alternative<wm::Close>(w.request)) {
                     if (queued) return on_close_requested(w.id);
                     return log_error("cannot handle `WindowMessage::Close` on the main thread");
                   }
                   if (std::holds_alternative<wm::Destroy>(w.request)) {
                     if (queued) return on_window_close(w.id);
                     return log_error("cannot handle `WindowMessage::Destroy` on the main thread");
                   }
                   execute_window_message(std::move(w));
                 },
                 [&](msg::Webview& v) {
                   if (auto* drag = std::get_if<vm::SynthesizedWindowEvent>(&v.request)) {
                     if (queued) deliver_drag_event(v.window_id, std::move(drag->event));
                     return;
                   }
                   execute_webview_request(std::move(v));
                 },
                 [this](msg::EventLoopWindowTarget& t) { execute_target_request(std::move(t.request)); },
                 [this](msg::CreateWindow& c) { create_window(std::move(c)); },
                 [&](msg::UserEvent& u) {
                   if (queued) deliver(run_event::UserEvent{std::move(u.message)});
                 },
             },
             message);
}

void DesktopRuntime::execute_window_message(msg::Window w) {
  auto it = windows_.find(w.id);
  if (it == windows_.end() || !it->second->inner) return;
  auto window = it->second;
  if (auto* add = std::get_if<wm::AddEventListener>(&w.request)) {
    std::lock_guard lock(window->listeners->mutex);
    window->listeners->map.insert_or_assign(add->id, std::move(add->listener));
    return;
  }
  execute_window_request(*window, std::move(w.request));
}

void DesktopRuntime::deliver_drag_event(WindowId id, DragDropEvent drag) {
  auto it = windows_.find(id);
  if (it == windows_.end()) return;
  auto window = it->second;
  WindowEvent event = window_event::DragDrop{std::move(drag)};
  deliver(run_event::WindowEvent{window->label, event});
  call_window_listeners(*window, event);
}

void DesktopRuntime::execute_target_request(EventLoopWindowTargetMessage request) {
  std::visit(util::Overloaded{
                 [](target_msg::CursorPosition& r) { r.reply.send(cursor_position(gdk_display_get_default())); },
                 [](target_msg::SetTheme& r) { set_application_theme(r.theme); },
                 [](target_msg::SetDeviceEventFilter&) {},
             },
             request);
}

// The caller hears how it went: a window that could not be made (a proxy WebKit refuses, a
// parent that has gone) is its error, not a success with nothing behind it.
void DesktopRuntime::create_window(msg::CreateWindow request) {
  auto created = create_native_window(*this, request.id, std::move(request.pending));
  if (!created) {
    log_error(created.error().message());
    return (void)request.reply.send(std::unexpected(created.error()));
  }
  windows_.insert_or_assign(request.id, std::move(*created));
  if (request.attach) (void)util::guarded("window attach", request.attach);
  request.reply.send(Result<>{});
}

void DesktopRuntime::call_window_listeners(WindowWrapper& window, const WindowEvent& event) {
  auto listeners = window.listeners;  // the window may be removed by a listener's effects
  std::lock_guard lock(listeners->mutex);
  for (auto& [id, listener] : listeners->map) (void)util::guarded("window event listener", [&] { listener(event); });
}

void DesktopRuntime::handle_native(const NativeWindowEvent& native) {
  auto it = windows_.find(native.id);
  if (it == windows_.end()) return;
  auto window = it->second;
  using K = NativeWindowEvent::Kind;
  if (native.kind == K::CloseRequested) return on_close_requested(native.id);

  std::optional<WindowEvent> event;
  switch (native.kind) {
    case K::Resized:
      // The size at delivery, not the one the native event carried: several resizes may
      // have been coalesced since.
      event = window_event::Resized{current_inner_size(*window)};
      break;
    case K::Moved: event = window_event::Moved{native.position}; break;
    case K::Destroyed: event = window_event::Destroyed{}; break;
    case K::Focused: event = window_event::Focused{native.focused}; break;
    case K::ScaleFactorChanged:
      event = window_event::ScaleFactorChanged{native.scale_factor, current_inner_size(*window)};
      break;
    case K::ThemeChanged: event = window_event::ThemeChanged{native.theme}; break;
    case K::CloseRequested: break;
  }
  if (event) {
    deliver(run_event::WindowEvent{window->label, *event});
    call_window_listeners(*window, *event);
  }
  if (native.kind == K::Resized) autoresize_webviews(*window);
  if (native.kind == K::Destroyed) {
    if (windows_.erase(native.id) > 0 && windows_.empty()) run_exit_request();
  }
}

void DesktopRuntime::on_close_requested(WindowId id) {
  auto it = windows_.find(id);
  if (it == windows_.end()) return;
  auto window = it->second;
  CloseSignal signal;
  WindowEvent event = window_event::CloseRequested{signal};
  call_window_listeners(*window, event);
  deliver(run_event::WindowEvent{window->label, event});
  if (!signal.prevented()) on_window_close(id);
}

void DesktopRuntime::on_window_close(WindowId id) {
  auto it = windows_.find(id);
  if (it == windows_.end() || !it->second->inner) return;
  // Destroying the widget raises "destroy", which queues the destroyed event.
  gtk_widget_destroy(GTK_WIDGET(it->second->inner.get()));
}

void DesktopRuntime::run_exit_request() {
  auto [tx, rx] = util::oneshot::channel<ExitRequestedEventAction>();
  deliver(run_event::ExitRequested{std::nullopt, std::make_shared<util::oneshot::Sender<ExitRequestedEventAction>>(std::move(tx))});
  if (rx.try_recv() == ExitRequestedEventAction::Prevent) return;
  exit_decided_ = true;
  g_main_loop_quit(loop_);
}

}  // namespace kestu::runtime
