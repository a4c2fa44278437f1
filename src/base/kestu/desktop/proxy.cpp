#include "kestu/desktop/pending_webview.hpp"
#include "kestu/util/url.hpp"

namespace kestu::runtime {

Result<ProxyConfig> parse_proxy_url(std::string_view text) {
  auto url = util::Url::parse(text);
  if (!url) return fail(ErrorKind::InvalidProxyUrl);
  ProxyConfig config;
  if (url->scheme() == "http") config.kind = ProxyConfig::Kind::Http;
  else if (url->scheme() == "socks5") config.kind = ProxyConfig::Kind::Socks5;
  else return fail(ErrorKind::InvalidProxyUrl);
  config.host = std::string(url->host());
  if (auto port = url->port()) config.port = std::to_string(*port);
  return config;
}

}  // namespace kestu::runtime
