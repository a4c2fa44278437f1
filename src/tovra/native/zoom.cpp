// Ctrl+plus, Ctrl+minus and Ctrl+0 zoom the page natively (the service's page may call no
// command), and the level is kept for the next start.
#include <fmt/format.h>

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

gboolean on_key(GtkWidget* widget, GdkEventKey* event, gpointer data) noexcept {
  auto key = zoom_key(event);
  if (!key) return FALSE;
  (void)kestu::util::guarded("zoom key", [&] {
    auto* features = static_cast<Features*>(data);
    features->zoom = service::next_zoom_level(features->zoom, *key);
    webkit_web_view_set_zoom_level(WEBKIT_WEB_VIEW(widget), features->zoom);
    if (auto r = service::save_zoom_level(features->config->data_directory / "zoom-level", features->zoom); !r)
      kestu::runtime::log_error(fmt::format("cannot keep the zoom level: {}", r.error().message()));
  });
  // The key was a zoom key, taken whether or not keeping the level worked.
  return TRUE;
}

}  // namespace

void connect_zoom_keys(Features& features, WebKitWebView* view) {
  webkit_web_view_set_zoom_level(view, features.zoom);
  g_signal_connect(view, "key-press-event", G_CALLBACK(on_key), &features);
}

}  // namespace tovra::native
