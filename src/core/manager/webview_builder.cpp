#include "core/manager/webview_builder.hpp"

#include "core/app/app_handle.hpp"
#include "core/manager/webview_prepare.hpp"
#include "core/runtime/pending_webview.hpp"

namespace kestu {

Result<std::shared_ptr<runtime::PendingWebview>> WebviewBuilder::into_pending_webview(
    const AppHandle& app, const std::string& window_label) && {
  auto pending = std::make_shared<runtime::PendingWebview>();
  pending->label = label_;
  pending->attributes = webview_attributes_from_config(config_);
  pending->attributes.initialization_scripts = std::move(initialization_scripts_);
  pending->navigation_handler = std::move(on_navigation_);
  pending->on_page_load_handler = std::move(on_page_load_);
  if (auto r = prepare_webview(app, *pending, window_label, config_.url); !r) return std::unexpected(r.error());
  return pending;
}

}  // namespace kestu
