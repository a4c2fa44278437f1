#pragma once
// The `kestu` scheme of one web view: assets from the embedded store, answered off the main
// thread (each request decompresses anew).
#include <string>

#include "kestu/manager/app_handle.hpp"
#include "kestu/desktop/uri_scheme.hpp"

namespace kestu {

// `webview_origin`, the origin of the page the web view loads, becomes the answers' Access-Control-Allow-Origin.
[[nodiscard]] UriSchemeHandler app_scheme_handler(const AppHandle& app, std::string webview_origin);

}  // namespace kestu
