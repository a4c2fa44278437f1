#pragma once
// The `kestu` scheme of one web view: assets from the embedded store, answered off the main
// thread (each request decompresses anew).
#include <string>

#include "kestu/manager/app_handle.hpp"
#include "kestu/desktop/uri_scheme.hpp"

namespace kestu {

[[nodiscard]] UriSchemeHandler app_scheme_handler(const AppHandle& app, std::string webview_origin);

}  // namespace kestu
