#include "kestu/manager/webview_builder.hpp"

#include "kestu/manager/app_handle.hpp"
#include "kestu/manager/webview.hpp"
#include "kestu/manager/webview_prepare.hpp"
#include "kestu/manager/window.hpp"
#include "kestu/desktop/pending_webview.hpp"

namespace kestu {

NewWindowResponse NewWindowResponse::create(const Window& window) {
  return NewWindowResponse(runtime::NewWindowResponse::create(window.dispatcher().window_id()));
}

WebviewBuilder& WebviewBuilder::related_to(const Webview& opener) {
  related_view_ = opener.dispatcher().webview_id();
  return *this;
}

Result<std::shared_ptr<runtime::PendingWebview>> WebviewBuilder::into_pending_webview(
    const AppHandle& app, const std::string& window_label) && {
  auto pending = std::make_shared<runtime::PendingWebview>();
  pending->label = label_;
  pending->attributes = webview_attributes_from_config(config_);
  pending->attributes.initialization_scripts = std::move(initialization_scripts_);
  if (auto own = std::move(on_navigation_))
    pending->navigation_handler = [own](const runtime::NavigationRequest& request) { return own(request.url); };
  pending->related_view = related_view_;

  // The runtime knows web views by id; the builder's handlers get the registered handle.
  const std::string label = label_;
  if (auto own = std::move(on_page_load_)) {
    pending->on_page_load_handler = [app, label, own](const std::string& url, runtime::PageLoadEvent event) {
      if (auto webview = app.get_webview(label)) {
        own(*webview, PageLoadPayload{url, event == runtime::PageLoadEvent::Started ? PageLoadPayload::Event::Started
                                                                                    : PageLoadPayload::Event::Finished});
      }
    };
  }
  if (auto own = std::move(on_new_window_)) {
    pending->new_window_handler = [app, label, own](const runtime::NavigationRequest& request) {
      auto webview = app.get_webview(label);
      return webview ? own(*webview, request.url).for_runtime() : runtime::NewWindowResponse::deny();
    };
  }
  if (auto own = std::move(on_download_)) {
    pending->download_handler = [app, label, own](runtime::DownloadEvent& event) {
      auto webview = app.get_webview(label);
      return webview && own(*webview, event);
    };
  }
  if (auto own = std::move(on_document_title_changed_)) {
    pending->document_title_changed_handler = [app, label, own](const std::string& title) {
      if (auto webview = app.get_webview(label)) own(*webview, title);
    };
  }
  if (auto r = prepare_webview(app, *pending, window_label, config_.url); !r) return std::unexpected(r.error());
  return pending;
}

}  // namespace kestu
