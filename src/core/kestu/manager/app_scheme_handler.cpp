#include "kestu/manager/app_scheme_handler.hpp"

#include "kestu/manager/app_manager.hpp"
#include "kestu/assets/embedded_assets.hpp"
#include "kestu/protocol/app_scheme.hpp"
#include "kestu/util/log.hpp"
#include "kestu/util/task/workers.hpp"

namespace kestu {

namespace {

std::shared_ptr<const AssetConfig> asset_config(const SecurityConfig& security) {
  auto config = std::make_shared<AssetConfig>();
  config->csp = security.csp;
  config->csp_modification_off = security.dangerous_disable_asset_csp_modification;
  if (security.headers) {
    HeaderConfig headers;
    for (const auto& [name, value] : *security.headers)
      if (!headers.set(name, value)) util::log_warn("ignoring a header that assets may not carry: " + name);
    config->headers = std::move(headers);
  }
  return config;
}

}  // namespace

UriSchemeHandler app_scheme_handler(const AppHandle& app, std::string webview_origin) {
  auto config = asset_config(app.manager().config().app.security);
  auto assets = app.manager().context().assets;
  return [config, assets, origin = std::move(webview_origin)](const std::string&, HttpRequest request,
                                                              UriSchemeResponder responder) {
    auto work = [config, assets, origin, request = std::move(request), responder]() mutable {
      HttpResponse out;
      if (!assets) {
        out.status = 500;
        out.body.assign({'n', 'o', ' ', 'a', 's', 's', 'e', 't', 's'});
      } else {
        protocol::AppRequest in{std::move(request.method), std::move(request.uri), std::move(request.headers)};
        auto answer = protocol::handle_app_request(in, origin, *assets, *config);
        out.status = static_cast<std::uint16_t>(answer.status);
        out.headers = std::move(answer.headers);
        out.body = std::move(answer.body);
      }
      responder.respond(std::move(out));
    };
    util::workers().spawn(std::move(work));
  };
}

}  // namespace kestu
