#include "core/manager/webview_builder.hpp"

namespace kestu {

Result<std::shared_ptr<runtime::PendingWebview>> WebviewBuilder::into_pending_webview(const AppHandle&,
                                                                                     const std::string&) && {
  return std::shared_ptr<runtime::PendingWebview>{};
}

}  // namespace kestu
