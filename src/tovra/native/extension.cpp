// The service's features joined to the runtime through its native-extension interface.
#include "kestu/runtime/extension.hpp"
#include "tovra/native/features.hpp"
#include "tovra/native/native.hpp"

namespace tovra::native {

namespace {

class ServiceExtension final : public kestu::runtime::NativeExtension {
 public:
  explicit ServiceExtension(std::shared_ptr<const ServiceConfig> config) : features_(std::move(config)) {}

  void attached(kestu::runtime::ExtensionHost& host) override { features_.host = &host; }

  void window_created(GtkWindow* window, kestu::runtime::WindowId /*id*/, const std::string& /*label*/) override {
    set_window_mark(features_, window);
    set_window_background(features_, window);
    add_link_overlay(window);
  }

  void web_context_created(WebKitWebContext* context) override {
    init_notification_permissions(features_, context);
  }

  void webview_created(WebKitWebView* view, const kestu::runtime::WebviewFacts& facts) override {
    // getUserMedia and getDisplayMedia exist at all; whether a page may use them is asked.
    webkit_settings_set_enable_media_stream(webkit_web_view_get_settings(view), TRUE);
    // First, so that no other key handler can stop the press before spelling is on.
    enable_spell_checking_on_first_input(features_, view);
    connect_notifications(features_, view, facts.window);
    connect_zoom_keys(features_, view);
    connect_shortcuts(features_, view);
    connect_link_overlay(view);
    connect_spelling_menu(view);
    connect_service_drops(features_, view);
    connect_calls(features_, view);
  }

  bool permission_requested(WebKitWebView* view, WebKitPermissionRequest* request) override {
    return decide_permission(features_, view, request);
  }

  bool notification_shown(WebKitWebView* view, WebKitNotification* notification) override {
    return show_page_notification(features_, view, notification);
  }

  void title_changed(WebKitWebView* view) override { update_title_badge(features_, view); }

  void download_started(WebKitDownload* download) override { handle_download(features_, download); }

 private:
  Features features_;
};

}  // namespace

kestu::runtime::RuntimeFactory service_runtime(std::shared_ptr<const ServiceConfig> config) {
  return kestu::runtime::desktop_runtime({std::make_shared<ServiceExtension>(std::move(config))});
}

}  // namespace tovra::native
