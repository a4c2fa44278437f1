#pragma once
// Completing a web view's description before the runtime creates it: label, URL, origin,
// schemes, data directory, handlers and page scripts.
#include <string>

#include "kestu/manager/app_handle.hpp"
#include "kestu/config/webview_url.hpp"
#include "kestu/config/window_config.hpp"
#include "kestu/desktop/pending_webview.hpp"

namespace kestu {

inline constexpr std::string_view kAppBaseUrl = "kestu://localhost";
inline constexpr std::string_view kDataUrlRefused = "data URLs are not supported without the `webview-data-url` feature.";

// The URL a configured web-view URL loads: app paths resolve against the app's base URL.
[[nodiscard]] Result<std::string> resolve_webview_url(const WebviewUrl& url);

// "null" for a URL without a host (or one that does not parse); else scheme://host[:port].
[[nodiscard]] std::string webview_origin(std::string_view url);

// Fills in URL, schemes, page scripts, data directory and navigation decisions; a label in use fails.
Result<> prepare_webview(const AppHandle& app, runtime::PendingWebview& pending, const std::string& window_label,
                         const WebviewUrl& url);

// Attributes taken from a window's configuration entry.
[[nodiscard]] runtime::WebviewAttributes webview_attributes_from_config(const WindowConfig& config);

}  // namespace kestu
