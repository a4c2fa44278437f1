/*
 * Answers a request for an embedded asset. handle_app_request lets answer collect the headers and
 * look up the asset that app_request_path names; a failure in either step becomes a 500 response,
 * and the hook sees successful responses only.
 */
#include "kestu/protocol/app_scheme.hpp"

namespace kestu::protocol {
namespace {

Result<AppResponse> answer(const AppRequest& request, std::string_view origin, const EmbeddedAssets& store,
                           const AssetConfig& config) {
  AppResponse response;
  if (config.headers) {
    auto configured = configured_headers(*config.headers);
    if (!configured) return fail(std::move(configured.error()));
    // Assigns the whole list, so it has to run before the other headers are appended, or they
    // would be lost.
    response.headers = std::move(*configured);
  }
  response.headers.emplace_back("Access-Control-Allow-Origin", std::string(origin));

  auto asset = get_asset(store, app_request_path(request.uri), config);
  if (!asset) return fail(std::move(asset.error()));
  response.headers.emplace_back("Content-Type", std::move(asset->mime_type));
  if (asset->csp_header) response.headers.emplace_back("Content-Security-Policy", std::move(*asset->csp_header));
  response.body = std::move(asset->bytes);
  return response;
}

}  // namespace

std::string app_request_path(std::string_view uri) {
  const auto cut = uri.find_first_of("?#");
  if (cut != std::string_view::npos) uri = uri.substr(0, cut);
  if (!uri.starts_with(kAppSchemeBase)) return {};
  const std::string_view rest = uri.substr(kAppSchemeBase.size());
  // "kestu://localhost.example/x" or "kestu://localhost:1/x" is another host, not a path.
  if (!rest.starts_with('/')) return {};
  return std::string(rest);
}

AppResponse handle_app_request(const AppRequest& request, std::string_view webview_origin,
                               const EmbeddedAssets& store, const AssetConfig& config,
                               const WebResourceRequestHook& hook) {
  auto response = answer(request, webview_origin, store, config);
  if (response) {
    // The default hook is empty, and calling an empty std::function throws.
    if (hook) hook(request, *response);
    return std::move(*response);
  }
  const std::string text = response.error().message();
  // Built from scratch, so headers collected before the failure are not sent. The origin header is
  // added again so that the page can read the error text.
  return AppResponse{
      .status = 500,
      .headers = {{"Content-Type", "text/plain"}, {"Access-Control-Allow-Origin", std::string(webview_origin)}},
      .body = std::vector<std::uint8_t>(text.begin(), text.end()),
  };
}

}  // namespace kestu::protocol
