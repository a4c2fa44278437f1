/*
 * Builds and takes down the state the features share, and gives them an origin test for a URI, a
 * lookup from view to window, and a way to connect a script message handler that knows its view.
 */
#include "tovra/native/features.hpp"

#include "kestu/util/url.hpp"
#include "tovra/service/zoom_steps.hpp"

namespace tovra::native {

// Members initialise in declaration order, so config must stay declared first: the others read it,
// and permissions refers into permission_store.
Features::Features(std::shared_ptr<const ServiceConfig> c)
    : config(std::move(c)),
      permission_store(config->permissions ? config->permissions
                                           : std::make_shared<service::PermissionMemory>(service::PermissionMemory::load(
                                                 service::permission_file(config->data_directory)))),
      permissions(*permission_store),
      zoom(service::load_zoom_level(config->data_directory / "zoom-level")) {}

// A subscription id of 0 means none was made; the bus reference goes last because unsubscribing
// needs it.
Features::~Features() {
  if (!bus) return;
  if (action_subscription) g_dbus_connection_signal_unsubscribe(bus, action_subscription);
  if (closed_subscription) g_dbus_connection_signal_unsubscribe(bus, closed_subscription);
  if (token_subscription) g_dbus_connection_signal_unsubscribe(bus, token_subscription);
  g_object_unref(bus);
}

bool is_service_uri(const Features& features, const char* uri) {
  if (!uri) return false;
  auto url = kestu::util::Url::parse(uri);
  return url && url->origin() == features.config->origin;
}

WindowId window_of(const Features& features, WebKitWebView* view) {
  const auto facts = features.host->webview(view);
  return facts ? facts->window : 0;
}

void connect_view_message(WebKitUserContentManager* ucm, const std::string& signal, GCallback handler,
                          Features& features, WebKitWebView* view) {
  // The closure owns the ViewTarget and frees it when the handler is disconnected.
  g_signal_connect_data(ucm, signal.c_str(), handler, new ViewTarget{&features, view},
                        +[](gpointer p, GClosure*) { delete static_cast<ViewTarget*>(p); }, GConnectFlags(0));
}

}  // namespace tovra::native
