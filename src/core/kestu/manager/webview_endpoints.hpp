#pragma once
// The bus's view of the application's web views: each one's label and its dispatcher.
#include <cstdint>
#include <optional>
#include <vector>

#include "kestu/event/listeners.hpp"
#include "kestu/manager/webview.hpp"

namespace kestu {

// Evaluates scripts through the web view's dispatcher, on the main thread; with `page`, only
// in that document of the web view (a script for one that has been replaced is dropped).
[[nodiscard]] PageEndpoint page_endpoint(const Webview& webview, std::optional<std::uint64_t> page = std::nullopt);

// One endpoint per web view, for whatever document each shows when a script arrives.
[[nodiscard]] std::vector<PageEndpoint> page_endpoints(const std::vector<Webview>& webviews);

}  // namespace kestu
