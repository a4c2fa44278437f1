#pragma once
// The bus's view of the application's web views: each one's label and its dispatcher.
#include <vector>

#include "core/event/listeners.hpp"
#include "core/manager/webview.hpp"

namespace kestu {

// Evaluates scripts through the web view's dispatcher, on the main thread.
[[nodiscard]] PageEndpoint page_endpoint(const Webview& webview);

[[nodiscard]] std::vector<PageEndpoint> page_endpoints(const std::vector<Webview>& webviews);

}  // namespace kestu
