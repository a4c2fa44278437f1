// The main thread's side of every window request: one overload per request, each a few GTK
// calls or a call into the file that owns that concern.
#include "kestu/runtime/window/activation.hpp"
#include "kestu/runtime/window/app_theme.hpp"
#include "kestu/runtime/window/geometry.hpp"
#include "kestu/runtime/window/pointer.hpp"
#include "kestu/runtime/window/appearance.hpp"
#include "kestu/runtime/window/handle.hpp"
#include "kestu/runtime/window/launcher.hpp"
#include "kestu/runtime/window_store.hpp"

namespace kestu::runtime {

namespace {

bool has_state(GtkWindow* window, GdkWindowState flag) {
  GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(window));
  return native && (gdk_window_get_state(native) & flag) != 0;
}

GdkDisplay* display_of(GtkWindow* window) { return gtk_widget_get_display(GTK_WIDGET(window)); }

struct Executor {
  WindowWrapper& w;
  GtkWindow* g;

  // Getters.
  void operator()(wm::ScaleFactor& r) { r.reply.send(window_scale_factor(g)); }
  void operator()(wm::InnerPosition& r) { r.reply.send(inner_position(g)); }
  void operator()(wm::OuterPosition& r) { r.reply.send(outer_position(g)); }
  void operator()(wm::InnerSize& r) { r.reply.send(inner_size(g)); }
  void operator()(wm::OuterSize& r) { r.reply.send(outer_size(g)); }
  void operator()(wm::IsFullscreen& r) { r.reply.send(has_state(g, GDK_WINDOW_STATE_FULLSCREEN)); }
  void operator()(wm::IsMinimized& r) { r.reply.send(has_state(g, GDK_WINDOW_STATE_ICONIFIED)); }
  void operator()(wm::IsMaximized& r) { r.reply.send(gtk_window_is_maximized(g) != FALSE); }
  void operator()(wm::IsFocused& r) { r.reply.send(gtk_window_is_active(g) != FALSE); }
  void operator()(wm::IsDecorated& r) { r.reply.send(gtk_window_get_decorated(g) != FALSE); }
  void operator()(wm::IsResizable& r) { r.reply.send(gtk_window_get_resizable(g) != FALSE); }
  void operator()(wm::IsMaximizable& r) { r.reply.send(true); }
  void operator()(wm::IsMinimizable& r) { r.reply.send(true); }
  void operator()(wm::IsClosable& r) { r.reply.send(w.closable); }
  void operator()(wm::IsVisible& r) { r.reply.send(gtk_widget_get_visible(GTK_WIDGET(g)) != FALSE); }
  void operator()(wm::Title& r) {
    const char* title = gtk_window_get_title(g);
    r.reply.send(title ? title : "");
  }
  void operator()(wm::CurrentMonitor& r) { r.reply.send(current_monitor(g)); }
  void operator()(wm::PrimaryMonitor& r) { r.reply.send(primary_monitor(display_of(g))); }
  void operator()(wm::MonitorFromPoint& r) { r.reply.send(monitor_from_point(display_of(g), r.x, r.y)); }
  void operator()(wm::AvailableMonitors& r) { r.reply.send(available_monitors(display_of(g))); }
  void operator()(wm::GtkWindow& r) { r.reply.send(g_object_ref(g)); }
  void operator()(wm::GtkBox& r) { r.reply.send(w.vbox ? g_object_ref(w.vbox.get()) : nullptr); }
  void operator()(wm::RawWindowHandle& r) { r.reply.send(raw_window_handle(g)); }
  void operator()(wm::Theme& r) { r.reply.send(window_theme(w)); }
  void operator()(wm::IsEnabled& r) { r.reply.send(w.enabled); }
  void operator()(wm::IsAlwaysOnTop& r) { r.reply.send(w.always_on_top); }

  // Actions and setters.
  void operator()(wm::Center&) { center_window(g); }
  void operator()(wm::RequestUserAttention& r) { gtk_window_set_urgency_hint(g, r.type.has_value()); }
  void operator()(wm::SetEnabled& r) {
    // An insensitive toplevel takes no input anywhere inside it.
    gtk_widget_set_sensitive(GTK_WIDGET(g), r.value);
    w.enabled = r.value;
  }
  void operator()(wm::SetResizable& r) { gtk_window_set_resizable(g, r.value); }
  void operator()(wm::SetClosable& r) {
    gtk_window_set_deletable(g, r.value);
    w.closable = r.value;
  }
  void operator()(wm::SetTitle& r) { gtk_window_set_title(g, r.title.c_str()); }
  void operator()(wm::Maximize&) { gtk_window_maximize(g); }
  void operator()(wm::Unmaximize&) { gtk_window_unmaximize(g); }
  void operator()(wm::Minimize&) { gtk_window_iconify(g); }
  void operator()(wm::Unminimize&) { gtk_window_deiconify(g); }
  // The window's children are shown when they are packed, so showing the toplevel alone
  // keeps a web view that was hidden on purpose hidden.
  void operator()(wm::Show&) { gtk_widget_show(GTK_WIDGET(g)); }
  void operator()(wm::Hide&) { gtk_widget_hide(GTK_WIDGET(g)); }
  void operator()(wm::SetDecorations& r) { gtk_window_set_decorated(g, r.value); }
  void operator()(wm::SetAlwaysOnBottom& r) {
    gtk_window_set_keep_below(g, r.value);
    if (r.value) w.always_on_top = false;  // GTK drops "above" when "below" is set
  }
  void operator()(wm::SetAlwaysOnTop& r) {
    gtk_window_set_keep_above(g, r.value);
    w.always_on_top = r.value;
  }
  void operator()(wm::SetVisibleOnAllWorkspaces& r) { r.value ? gtk_window_stick(g) : gtk_window_unstick(g); }
  void operator()(wm::SetSize& r) { set_inner_size(g, r.size); }
  void operator()(wm::SetMinSize& r) { set_min_size(g, r.size); }
  void operator()(wm::SetMaxSize& r) { set_max_size(g, r.size); }
  void operator()(wm::SetSizeConstraints& r) { set_size_constraints(g, r.constraints); }
  void operator()(wm::SetPosition& r) { set_outer_position(g, r.position); }
  void operator()(wm::SetFullscreen& r) { r.value ? gtk_window_fullscreen(g) : gtk_window_unfullscreen(g); }
  void operator()(wm::SetFocus& r) { present_window(g, r.activation_token); }
  void operator()(wm::SetFocusable& r) {
    gtk_window_set_accept_focus(g, r.value);
    gtk_window_set_focus_on_map(g, r.value);
    w.focusable = r.value;
  }
  void operator()(wm::SetIcon& r) { set_window_icon(g, r.icon); }
  void operator()(wm::SetSkipTaskbar& r) {
    gtk_window_set_skip_taskbar_hint(g, r.value);
    gtk_window_set_skip_pager_hint(g, r.value);
  }
  void operator()(wm::SetCursorVisible& r) { set_cursor_visible(g, r.value); }
  void operator()(wm::SetCursorIcon& r) { set_cursor_icon(g, r.icon); }
  void operator()(wm::SetCursorPosition& r) { set_cursor_position(g, r.position); }
  void operator()(wm::SetIgnoreCursorEvents& r) { set_ignore_cursor_events(g, r.value); }
  void operator()(wm::SetBadgeCount& r) { set_badge_count(r.count, r.desktop_filename); }
  void operator()(wm::SetProgressBar& r) { set_progress_bar(r.state); }
  void operator()(wm::SetTheme& r) { set_window_theme(w, r.theme); }
  void operator()(wm::SetBackgroundColor& r) { set_background_color(g, r.color); }
  void operator()(wm::DragWindow&) { drag_window(g); }
  void operator()(wm::ResizeDragWindow& r) { resize_drag_window(g, r.direction); }
  void operator()(wm::RequestRedraw&) { gtk_widget_queue_draw(GTK_WIDGET(g)); }

  // Registration normally happens in the event loop; honouring it here costs nothing.
  void operator()(wm::AddEventListener& r) {
    std::lock_guard lock(w.listeners->mutex);
    w.listeners->map.insert_or_assign(r.id, std::move(r.listener));
  }

  // No effect on this platform; Close and Destroy belong to the event loop.
  void operator()(wm::SetMaximizable&) {}
  void operator()(wm::SetMinimizable&) {}
  void operator()(wm::SetShadow&) {}
  void operator()(wm::SetContentProtected&) {}
  void operator()(wm::SetCursorGrab&) {}
  void operator()(wm::SetBadgeLabel&) {}
  void operator()(wm::SetOverlayIcon&) {}
  void operator()(wm::SetTitleBarStyle&) {}
  void operator()(wm::Close&) {}
  void operator()(wm::Destroy&) {}
};

}  // namespace

void execute_window_request(WindowWrapper& window, WindowMessage request) {
  // A request for a window that is already gone is dropped, and with it any reply sender,
  // which tells a waiting caller that nothing will come.
  if (!window.inner) return;
  std::visit(Executor{window, window.inner.get()}, request);
}

}  // namespace kestu::runtime
