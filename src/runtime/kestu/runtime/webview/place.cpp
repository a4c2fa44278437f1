// Where a web view sits in its window: the whole client area by default, or given bounds,
// optionally following the window's size by ratios. A placed web view sits in a GtkFixed that
// takes its place in the window's box: a box hands a child its natural size, which for a web
// view is its page's, while a GtkFixed gives it exactly the size it asks for, where it is put.
#include "kestu/runtime/webview/place.hpp"
#include "kestu/runtime/window/create.hpp"
#include "kestu/util/glib.hpp"

namespace kestu::runtime {

namespace {

LogicalSize client_size(const WindowWrapper& window) {
  int w = 0, h = 0;
  if (window.inner) gtk_window_get_size(window.inner.get(), &w, &h);
  return {double(w), double(h)};
}

double scale_of(const WindowWrapper& window) {
  return window.inner ? gtk_widget_get_scale_factor(GTK_WIDGET(window.inner.get())) : 1.0;
}

// Puts the widget at (x, y), w by h logical pixels, inside its window's box.
void put(GtkWidget* widget, int x, int y, int w, int h) {
  GtkWidget* parent = gtk_widget_get_parent(widget);
  if (parent && GTK_IS_FIXED(parent)) {
    gtk_fixed_move(GTK_FIXED(parent), widget, x, y);
  } else if (parent && GTK_IS_BOX(parent)) {
    int position = 0;
    gtk_container_child_get(GTK_CONTAINER(parent), widget, "position", &position, nullptr);
    GtkWidget* fixed = gtk_fixed_new();
    // Held while it is in no container, where the box's reference is gone.
    const auto held = util::GObjectPtr<GtkWidget>::ref(widget);
    gtk_container_remove(GTK_CONTAINER(parent), widget);
    gtk_box_pack_start(GTK_BOX(parent), fixed, TRUE, TRUE, 0);
    gtk_box_reorder_child(GTK_BOX(parent), fixed, position);
    gtk_fixed_put(GTK_FIXED(fixed), widget, x, y);
    gtk_widget_show(fixed);
  }
  gtk_widget_set_size_request(widget, w, h);
}

}  // namespace

void place_webview(WindowWrapper& window, WebviewWrapper& webview, const Rect& bounds) {
  GtkWidget* widget = GTK_WIDGET(webview.inner.get());
  const double s = scale_of(window);
  const auto pos = bounds.position.to_logical(s);
  const auto size = bounds.size.to_logical(s);
  put(widget, static_cast<int>(std::lround(pos.x)), static_cast<int>(std::lround(pos.y)),
      static_cast<int>(std::lround(size.width)), static_cast<int>(std::lround(size.height)));
  std::lock_guard lock(*webview.bounds_mutex);
  if (webview.bounds) {
    const auto client = client_size(window);
    if (client.width > 0 && client.height > 0) {
      webview.bounds = WebviewBounds{float(pos.x / client.width), float(pos.y / client.height),
                                     float(size.width / client.width), float(size.height / client.height)};
    }
  }
}

std::optional<Rect> webview_bounds(const WebviewWrapper& webview) {
  if (!webview.inner) return std::nullopt;
  GtkWidget* widget = GTK_WIDGET(webview.inner.get());
  int w = -1, h = -1;
  gtk_widget_get_size_request(widget, &w, &h);
  GtkWidget* parent = gtk_widget_get_parent(widget);
  if (w >= 0 && h >= 0 && parent && GTK_IS_FIXED(parent)) {
    // A placed web view: the placement is the truth, even before GTK has laid it out.
    int x = 0, y = 0;
    gtk_container_child_get(GTK_CONTAINER(parent), widget, "x", &x, "y", &y, nullptr);
    return Rect{Position{LogicalPosition{double(x), double(y)}}, Size{LogicalSize{double(w), double(h)}}};
  }
  GtkAllocation a;
  gtk_widget_get_allocation(widget, &a);
  return Rect{Position{LogicalPosition{double(a.x), double(a.y)}}, Size{LogicalSize{double(a.width), double(a.height)}}};
}

void set_auto_resize(WindowWrapper& window, WebviewWrapper& webview, bool on) {
  if (!on) {
    std::lock_guard lock(*webview.bounds_mutex);
    webview.bounds.reset();
    return;
  }
  auto bounds = webview_bounds(webview);
  const auto client = client_size(window);
  if (!bounds || client.width <= 0 || client.height <= 0) return;
  const auto pos = bounds->position.to_logical(1);
  const auto size = bounds->size.to_logical(1);
  std::lock_guard lock(*webview.bounds_mutex);
  webview.bounds = WebviewBounds{float(pos.x / client.width), float(pos.y / client.height),
                                 float(size.width / client.width), float(size.height / client.height)};
}

void autoresize_webviews(WindowWrapper& window) {
  const auto client = client_size(window);
  for (auto& webview : window.webviews) {
    std::optional<WebviewBounds> ratios;
    {
      std::lock_guard lock(*webview->bounds_mutex);
      ratios = webview->bounds;
    }
    if (!ratios || !webview->inner) continue;
    put(GTK_WIDGET(webview->inner.get()), static_cast<int>(std::lround(ratios->x_rate * client.width)),
        static_cast<int>(std::lround(ratios->y_rate * client.height)),
        static_cast<int>(std::lround(ratios->width_rate * client.width)),
        static_cast<int>(std::lround(ratios->height_rate * client.height)));
  }
}

}  // namespace kestu::runtime
