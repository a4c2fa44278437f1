#pragma once
// The answer logic of the app URI scheme ("kestu://localhost/<path>"), free of any web
// engine: the runtime turns WebKit's request into an AppRequest, calls this on a worker
// and finishes the WebKit request with the AppResponse on the main thread.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "kestu/assets/get_asset.hpp"
#include "kestu/assets/headers.hpp"

namespace kestu::protocol {

inline constexpr std::string_view kAppSchemeName = "kestu";
inline constexpr std::string_view kAppSchemeBase = "kestu://localhost";

struct AppRequest {
  std::string method;
  std::string uri;
  HeaderList headers;
};

struct AppResponse {
  int status = 200;
  HeaderList headers;
  std::vector<std::uint8_t> body;
};

// Lets the application adjust a successful response before it is sent.
using WebResourceRequestHook = std::function<void(const AppRequest&, AppResponse&)>;

// The asset path a request URI names: what follows "kestu://localhost" up to the first "?"
// or "#", or empty (which serves the index) for the bare base URL and for any other host.
[[nodiscard]] std::string app_request_path(std::string_view uri);

// Always answers: 200 with the asset, or 500 with the error's text as plain text.
// `webview_origin` becomes Access-Control-Allow-Origin so the page may read its own assets.
[[nodiscard]] AppResponse handle_app_request(const AppRequest& request, std::string_view webview_origin,
                                             const EmbeddedAssets& store, const AssetConfig& config,
                                             const WebResourceRequestHook& hook = {});

}  // namespace kestu::protocol
