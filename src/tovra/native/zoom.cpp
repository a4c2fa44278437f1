// Ctrl+plus, Ctrl+minus, Ctrl+0 and Ctrl with the wheel zoom the page natively (the service's
// page may call no command), and the level is kept for the next start.
#include <fmt/format.h>

#include <cmath>

#include "kestu/runtime/log.hpp"
#include "kestu/util/task/boundary.hpp"
#include "tovra/native/features.hpp"
#include "tovra/service/zoom_steps.hpp"

namespace tovra::native {

namespace {

std::optional<service::ZoomKey> zoom_key(const GdkEventKey* event) {
  if (!(event->state & GDK_CONTROL_MASK)) return std::nullopt;
  switch (event->keyval) {
    case GDK_KEY_plus:
    case GDK_KEY_equal:
    case GDK_KEY_KP_Add:
      return service::ZoomKey::In;
    case GDK_KEY_minus:
    case GDK_KEY_underscore:
    case GDK_KEY_KP_Subtract:
      return service::ZoomKey::Out;
    case GDK_KEY_0:
    case GDK_KEY_KP_0:
      return service::ZoomKey::Reset;
    default:
      return std::nullopt;
  }
}

void zoom_step(GtkWidget* widget, Features& features, service::ZoomKey key) {
  (void)kestu::util::guarded("zoom", [&] {
    features.zoom = service::next_zoom_level(features.zoom, key);
    webkit_web_view_set_zoom_level(WEBKIT_WEB_VIEW(widget), features.zoom);
    if (auto r = service::save_zoom_level(features.config->data_directory / "zoom-level", features.zoom); !r)
      kestu::runtime::log_error(fmt::format("cannot keep the zoom level: {}", r.error().message()));
  });
}

gboolean on_key(GtkWidget* widget, GdkEventKey* event, gpointer data) noexcept {
  auto key = zoom_key(event);
  if (!key) return FALSE;
  zoom_step(widget, *static_cast<Features*>(data), *key);
  // The key was a zoom key, taken whether or not keeping the level worked.
  return TRUE;
}

// A touchpad reports the wheel in small smooth deltas: a step is taken once a whole notch has
// added up, so that one swipe does not zoom by many steps.
gboolean on_scroll(GtkWidget* widget, GdkEventScroll* event, gpointer data) noexcept {
  if (!(event->state & GDK_CONTROL_MASK)) return FALSE;
  auto* features = static_cast<Features*>(data);
  double notches = 0;
  switch (event->direction) {
    case GDK_SCROLL_UP:
      notches = -1;
      break;
    case GDK_SCROLL_DOWN:
      notches = 1;
      break;
    case GDK_SCROLL_SMOOTH:
      features->zoom_wheel += event->delta_y;
      if (std::abs(features->zoom_wheel) < 1) return TRUE;
      notches = features->zoom_wheel;
      features->zoom_wheel = 0;
      break;
    default:
      // Sideways scrolling with Ctrl held is the page's.
      return FALSE;
  }
  // Away from the person (up) zooms in, as in browsers.
  zoom_step(widget, *features, notches < 0 ? service::ZoomKey::In : service::ZoomKey::Out);
  return TRUE;
}

}  // namespace

void connect_zoom_keys(Features& features, WebKitWebView* view) {
  webkit_web_view_set_zoom_level(view, features.zoom);
  g_signal_connect(view, "key-press-event", G_CALLBACK(on_key), &features);
  g_signal_connect(view, "scroll-event", G_CALLBACK(on_scroll), &features);
}

}  // namespace tovra::native
