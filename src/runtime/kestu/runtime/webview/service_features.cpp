/*
 * Builds the state behind the service integration and attaches its hooks to web views and web
 * contexts. The factory initialises a runtime first and then gives it a ServiceFeatures, which the
 * connect functions hand to the hooks that need it.
 */
#include "kestu/runtime/webview/service_features.hpp"

#include "kestu/service/zoom_steps.hpp"
#include "kestu/runtime/desktop_runtime.hpp"
#include "kestu/runtime/log.hpp"
#include "kestu/util/url.hpp"

namespace kestu::runtime {

// Members are initialised in the order the header declares them: config comes first because the
// rest read it (`c` is already moved from), and permission_store precedes the reference bound to
// it. A store supplied by the config is shared; otherwise one is loaded from the data directory.
ServiceFeatures::ServiceFeatures(std::shared_ptr<const ServiceIntegration> c)
    : config(std::move(c)),
      permission_store(config->permissions ? config->permissions
                                           : std::make_shared<service::PermissionMemory>(service::PermissionMemory::load(
                                                 permission_file(config->data_directory)))),
      permissions(*permission_store),
      zoom(service::load_zoom_level(config->data_directory / "zoom-level")) {}

ServiceFeatures::~ServiceFeatures() {
  // Unsubscribing needs the connection, so the reference to it is dropped last. A subscription id
  // of 0 means there is none.
  if (!bus) return;
  if (action_subscription) g_dbus_connection_signal_unsubscribe(bus, action_subscription);
  if (closed_subscription) g_dbus_connection_signal_unsubscribe(bus, closed_subscription);
  g_object_unref(bus);
}

std::filesystem::path permission_file(const std::filesystem::path& data_directory) {
  return data_directory / "site-permissions";
}

bool is_service_uri(const ServiceFeatures& features, const char* uri) {
  if (!uri) return false;
  auto url = util::Url::parse(uri);
  return url && url->origin() == features.config->origin;
}

void DesktopRuntime::enable_service(std::shared_ptr<const ServiceIntegration> config) {
  service_ = std::make_unique<ServiceFeatures>(std::move(config));
}

RuntimeFactory desktop_runtime(std::shared_ptr<const ServiceIntegration> service) {
  // The lambda keeps its own shared_ptr, so each runtime it makes shares the one config.
  return [service](const InitArgs& args) -> Result<std::shared_ptr<Runtime>> {
    auto rt = DesktopRuntime::init(args);
    if (!rt) return std::unexpected(rt.error());
    (*rt)->enable_service(service);
    return std::shared_ptr<Runtime>(std::move(*rt));
  };
}

void connect_service_webview(ServiceFeatures& features, WebKitWebView* view, WebviewState& state) {
  // getUserMedia and getDisplayMedia exist at all; whether a page may use them is asked.
  webkit_settings_set_enable_media_stream(webkit_web_view_get_settings(view), TRUE);
  connect_notifications(features, view, state);
  connect_title_badge(view, state);
  connect_zoom_keys(view, state);
  connect_permission_requests(view, state);
  connect_service_drops(features, view, state);
}

void connect_service_context(ServiceFeatures& features, DesktopRuntime& runtime, WebKitWebContext* context) {
  init_notification_permissions(features, context);
  connect_downloads(runtime, context);
  enable_spell_checking(context);
}

}  // namespace kestu::runtime
