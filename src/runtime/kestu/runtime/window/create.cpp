/*
 * Builds a GTK toplevel from a pending window's attributes and returns it in a wrapper for the
 * caller to keep. Placement is worked out first, because it rewrites the size and position that
 * the window is then given. Signals, callbacks and the web view follow while the window is still
 * hidden, and showing it comes last. A missing parent fails before anything is made, whereas a
 * failed web view has to destroy a window that already exists.
 */
#include "kestu/runtime/window/create.hpp"

#include <fmt/format.h>

#include "kestu/desktop/placement.hpp"
#include "kestu/runtime/desktop_runtime.hpp"
#include "kestu/runtime/extension.hpp"
#include "kestu/runtime/log.hpp"
#include "kestu/runtime/window/appearance.hpp"
#include "kestu/runtime/window/geometry.hpp"
#include "kestu/runtime/window/signals.hpp"
#include "kestu/util/task/boundary.hpp"

namespace kestu::runtime {

namespace {

int monitor_scale(GdkMonitor* monitor) { return std::max(1, gdk_monitor_get_scale_factor(monitor)); }

LogicalWorkArea work_area_of(GdkMonitor* monitor) {
  GdkRectangle r;
  gdk_monitor_get_workarea(monitor, &r);
  return {r.x, r.y, r.width, r.height};
}

// The monitor used for placement: the primary one without a requested position, else the one
// containing that point. Null, when there is no primary or the point lies off every monitor, makes
// the caller skip the overflow limit and the centring.
GdkMonitor* monitor_for(const WindowAttributes& attrs) {
  GdkDisplay* display = gdk_display_get_default();
  if (!attrs.position) return gdk_display_get_primary_monitor(display);
  const int n = gdk_display_get_n_monitors(display);
  for (int i = 0; i < n; ++i) {
    GdkMonitor* m = gdk_display_get_monitor(display, i);
    GdkRectangle g;
    gdk_monitor_get_geometry(m, &g);
    // Right and bottom edges are exclusive, so neighbours never both match: with two 1920-wide
    // monitors side by side, x = 1920 belongs to the second.
    if (attrs.position->x >= g.x && attrs.position->x < g.x + g.width && attrs.position->y >= g.y &&
        attrs.position->y < g.y + g.height)
      return m;
  }
  return nullptr;
}

}  // namespace

// GTK reports logical units, so 800 by 600 at scale 2 gives 1600 by 1200. A wrapper whose native
// window is gone answers 0 by 0.
PhysicalSize<std::uint32_t> current_inner_size(const WindowWrapper& window) {
  if (!window.inner) return {0, 0};
  int w = 0, h = 0;
  gtk_window_get_size(window.inner.get(), &w, &h);
  const int s = gtk_widget_get_scale_factor(GTK_WIDGET(window.inner.get()));
  return {clamp_round<std::uint32_t>(double(w) * s), clamp_round<std::uint32_t>(double(h) * s)};
}



Result<std::shared_ptr<WindowWrapper>> create_native_window(DesktopRuntime& runtime, WindowId id,
                                                            PendingWindow pending) {
  WindowAttributes& a = pending.attributes;
  // The store's own reference keeps the parent alive while the child is made; a parent
  // destroyed since it was asked for fails the creation as it would have failed a moment earlier.
  GtkWindow* parent = nullptr;
  if (a.parent) {
    auto found = runtime.windows().find(*a.parent);
    if (found == runtime.windows().end() || !found->second->inner) return fail(ErrorKind::WindowNotFound);
    parent = found->second->inner.get();
  }

  // The placement helpers work in physical pixels at the monitor's scale, and their results are
  // divided by it again for GTK: a width of 1600 at scale 2 is stored as 800. The limit comes
  // before the centring, so that the reduced size is the one centred.
  if (a.prevent_overflow || a.center) {
    if (GdkMonitor* monitor = monitor_for(a)) {
      const int s = monitor_scale(monitor);
      auto size = requested_physical_size(a, s);
      const auto area = work_area_of(monitor);
      if (a.prevent_overflow) {
        size = limit_to_work_area(size, area, s, *a.prevent_overflow);
        // Sets a size even where none was requested, so the 800 by 600 default below no longer
        // applies.
        a.inner_size = LogicalSize{double(size.width) / s, double(size.height) / s};
      }
      if (a.center) {
        const auto centre = calculate_window_center_position(size, area, s);
        // Replaces a requested position, which by now has served to pick the monitor.
        a.position = LogicalPosition{double(centre.x) / s, double(centre.y) / s};
      }
    }
  }

  auto wrapper = std::make_shared<WindowWrapper>();
  wrapper->label = pending.label;
  GtkWidget* widget = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  if (!widget) {
    log_error("Error creating window: gtk_window_new failed");
    return fail(ErrorKind::CreateWindow);
  }
  // GTK owns toplevels; this reference keeps the object alive until the store lets it go.
  wrapper->inner = util::GObjectPtr<GtkWindow>::ref(GTK_WINDOW(widget));
  GtkWindow* window = wrapper->inner.get();

  gtk_window_set_title(window, a.title.c_str());
  if (a.inner_size) {
    gtk_window_set_default_size(window, static_cast<int>(std::lround(a.inner_size->width)),
                                static_cast<int>(std::lround(a.inner_size->height)));
  } else {
    gtk_window_set_default_size(window, 800, 600);
  }
  // Through the store of limits that later size requests also read, so none is lost.
  apply_size_limits(window, SizeLimits{a.min_width, a.min_height, a.max_width, a.max_height});
  if (a.position)
    gtk_window_move(window, static_cast<int>(std::lround(a.position->x)), static_cast<int>(std::lround(a.position->y)));
  gtk_window_set_resizable(window, a.resizable);
  gtk_window_set_deletable(window, a.closable);
  wrapper->closable = a.closable;
  gtk_window_set_decorated(window, a.decorations);
  gtk_window_set_keep_above(window, a.always_on_top);
  wrapper->always_on_top = a.always_on_top;
  // Above and below exclude each other; with both requested, above wins.
  gtk_window_set_keep_below(window, a.always_on_bottom && !a.always_on_top);
  if (a.visible_on_all_workspaces) gtk_window_stick(window);
  gtk_window_set_skip_taskbar_hint(window, a.skip_taskbar);
  gtk_window_set_skip_pager_hint(window, a.skip_taskbar);
  gtk_window_set_accept_focus(window, a.focusable);
  // A window that may not take the focus must not claim it on appearing either.
  gtk_window_set_focus_on_map(window, a.focused && a.focusable);
  wrapper->focusable = a.focusable;
  if (a.transparent) {
    GdkScreen* screen = gtk_widget_get_screen(widget);
    // The visual has to be chosen before the widget is realized, hence before any show. A screen
    // without an RGBA visual leaves the default one, and the window is created all the same.
    if (GdkVisual* visual = gdk_screen_get_rgba_visual(screen)) gtk_widget_set_visual(widget, visual);
    gtk_widget_set_app_paintable(widget, TRUE);
  }
  // An invalid icon is only logged; the window is still created.
  if (a.icon) set_window_icon(window, *a.icon);
  if (parent) gtk_window_set_transient_for(window, parent);
  wrapper->theme = a.theme;

  GtkWidget* vbox = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  wrapper->vbox = util::GObjectPtr<GtkBox>::ref(GTK_BOX(vbox));
  gtk_container_add(GTK_CONTAINER(window), vbox);
  gtk_widget_show(vbox);

  // Both can be asked for before the window is mapped: GTK remembers them and applies them when it
  // appears.
  if (a.maximized) gtk_window_maximize(window);
  if (a.fullscreen) gtk_window_fullscreen(window);
  if (a.theme || a.background_color) {
    if (a.theme) execute_window_request(*wrapper, wm::SetTheme{a.theme});
    if (a.background_color) execute_window_request(*wrapper, wm::SetBackgroundColor{a.background_color});
  }

  // Connected ahead of the callbacks and the show below, so that signals raised by them already
  // have their handlers.
  connect_window_signals(runtime, id, *wrapper);
  gtk_widget_queue_draw(widget);

  // At this point the callback and the extensions get a window that is hidden and has no web view
  // yet.
  if (pending.on_created) pending.on_created(window);
  for (const auto& extension : runtime.extensions())
    (void)util::guarded("a new window", [&] { extension->window_created(window, id, wrapper->label); });
  if (pending.webview) {
    // A pending web view must come with its id, which is dereferenced unchecked.
    auto created = create_content_webview(runtime, id, *wrapper, std::move(pending.webview), *pending.webview_id);
    if (!created) {
      // Releasing the wrapper would not be enough, as GTK holds its own reference to a toplevel
      // until it is destroyed. The callback and the extensions have already seen this window by
      // now.
      gtk_widget_destroy(widget);
      return std::unexpected(created.error());
    }
  }
  // Shown only once its web view is in it and loading: WebKit takes a page whose view was
  // mapped into an already visible window for one in the background, and keeps its web
  // process awake with responsiveness checks (at 20 s, 40 s, 80 s, ...) for as long as it runs.
  if (a.visible) {
    gtk_widget_show(widget);
    // A window created hidden is neither shown nor focused here; that takes a later request.
    if (a.focused && a.focusable) gtk_window_present(window);
  }
  return wrapper;
}

}  // namespace kestu::runtime
