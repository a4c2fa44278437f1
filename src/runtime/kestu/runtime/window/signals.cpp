#include "kestu/runtime/window/signals.hpp"

#include "kestu/runtime/window/app_theme.hpp"
#include "kestu/util/task/boundary.hpp"

namespace kestu::runtime {

namespace {

struct SignalData {
  DesktopRuntime* runtime;
  WindowId id;
  WindowWrapper* window;  // valid until "destroy", after which no signal of ours fires
  int width = -1, height = -1, x = G_MININT, y = G_MININT;
  int scale = 0;
};

// Queuing allocates; GTK's frames below must not see what that throws.
void push(SignalData* d, const NativeWindowEvent& e) {
  (void)util::guarded("a window event", [&] { d->runtime->push_native_event(e); });
}
void push(SignalData* d, NativeWindowEvent::Kind kind) { push(d, NativeWindowEvent{kind, d->id}); }

// Allocation, not configure-event: without a window manager the first size never arrives
// as a ConfigureNotify, but every window is allocated.
void on_size_allocate(GtkWidget*, GdkRectangle* allocation, gpointer data) noexcept {
  auto* d = static_cast<SignalData*>(data);
  if (allocation->width == d->width && allocation->height == d->height) return;
  d->width = allocation->width;
  d->height = allocation->height;
  push(d, NativeWindowEvent::Kind::Resized);
}

gboolean on_configure(GtkWidget* widget, GdkEventConfigure*, gpointer data) noexcept {
  auto* d = static_cast<SignalData*>(data);
  const int s = gtk_widget_get_scale_factor(widget);
  int x = 0, y = 0;
  gtk_window_get_position(GTK_WINDOW(widget), &x, &y);
  if (x != d->x || y != d->y) {
    d->x = x;
    d->y = y;
    NativeWindowEvent e{NativeWindowEvent::Kind::Moved, d->id};
    e.position = {x * s, y * s};
    push(d, e);
  }
  return FALSE;
}

gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) noexcept {
  // The close flow decides; GTK must not destroy the window on its own.
  push(static_cast<SignalData*>(data), NativeWindowEvent::Kind::CloseRequested);
  return TRUE;
}

void on_destroy(GtkWidget*, gpointer data) noexcept {
  auto* d = static_cast<SignalData*>(data);
  d->window->inner.reset();
  push(d, NativeWindowEvent::Kind::Destroyed);
}

gboolean on_focus(GtkWidget*, GdkEventFocus* event, gpointer data) noexcept {
  auto* d = static_cast<SignalData*>(data);
  NativeWindowEvent e{NativeWindowEvent::Kind::Focused, d->id};
  e.focused = event->in != 0;
  push(d, e);
  return FALSE;
}

void on_scale(GObject* object, GParamSpec*, gpointer data) noexcept {
  auto* d = static_cast<SignalData*>(data);
  const int s = gtk_widget_get_scale_factor(GTK_WIDGET(object));
  if (s == d->scale) return;
  d->scale = s;
  NativeWindowEvent e{NativeWindowEvent::Kind::ScaleFactorChanged, d->id};
  e.scale_factor = s;
  push(d, e);
}

void on_theme(GtkSettings*, GParamSpec*, gpointer data) noexcept {
  auto* d = static_cast<SignalData*>(data);
  (void)util::guarded("a theme change", [&] {
    NativeWindowEvent e{NativeWindowEvent::Kind::ThemeChanged, d->id};
    e.theme = window_theme(*d->window);
    d->runtime->push_native_event(e);
  });
}

void free_data(gpointer data, GClosure*) noexcept { delete static_cast<SignalData*>(data); }

}  // namespace

void connect_window_signals(DesktopRuntime& runtime, WindowId id, WindowWrapper& window) {
  GtkWidget* widget = GTK_WIDGET(window.inner.get());
  auto* data = new SignalData{&runtime, id, &window};
  data->scale = gtk_widget_get_scale_factor(widget);
  // The configure handler owns the data; the window's other handlers die with the window too.
  g_signal_connect_data(widget, "configure-event", G_CALLBACK(on_configure), data, free_data, G_CONNECT_DEFAULT);
  g_signal_connect(widget, "size-allocate", G_CALLBACK(on_size_allocate), data);
  g_signal_connect(widget, "delete-event", G_CALLBACK(on_delete), data);
  g_signal_connect(widget, "destroy", G_CALLBACK(on_destroy), data);
  g_signal_connect(widget, "focus-in-event", G_CALLBACK(on_focus), data);
  g_signal_connect(widget, "focus-out-event", G_CALLBACK(on_focus), data);
  g_signal_connect(widget, "notify::scale-factor", G_CALLBACK(on_scale), data);
  GtkSettings* settings = gtk_widget_get_settings(widget);
  // Settings outlive the window: disconnect when the window goes.
  const gulong a = g_signal_connect(settings, "notify::gtk-application-prefer-dark-theme", G_CALLBACK(on_theme), data);
  const gulong b = g_signal_connect(settings, "notify::gtk-theme-name", G_CALLBACK(on_theme), data);
  struct Disconnect {
    GtkSettings* settings;
    gulong a, b;
  };
  auto* disconnect = new Disconnect{settings, a, b};
  g_signal_connect_data(
      widget, "destroy",
      G_CALLBACK(+[](GtkWidget*, gpointer p) noexcept {
        auto* dis = static_cast<Disconnect*>(p);
        g_signal_handler_disconnect(dis->settings, dis->a);
        g_signal_handler_disconnect(dis->settings, dis->b);
      }),
      disconnect, +[](gpointer p, GClosure*) noexcept { delete static_cast<Disconnect*>(p); }, G_CONNECT_DEFAULT);
}

}  // namespace kestu::runtime
