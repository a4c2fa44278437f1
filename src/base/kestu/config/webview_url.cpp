#include "kestu/config/webview_url.hpp"

#include "kestu/util/url.hpp"

namespace kestu {
namespace {

using nlohmann::json;
using namespace decode;

}  // namespace

WebviewUrl parse_webview_url(const std::string& text) {
  auto url = util::Url::parse(text);
  if (!url) return WebviewUrl::app(text);
  if (url->scheme() == "http" || url->scheme() == "https") return WebviewUrl::external(url->to_string());
  return WebviewUrl::custom_protocol(url->to_string());
}

Decoded<WebviewUrl> decode_webview_url(const json& value) {
  if (!value.is_string()) return fail(untagged_mismatch("WebviewUrlDeserializer"));
  return parse_webview_url(value.get_ref<const std::string&>());
}

Decoded<std::string> decode_absolute_url(const json& value) {
  if (!value.is_string()) return fail(invalid_type(value, "a string representing an URL"));
  const auto& text = value.get_ref<const std::string&>();
  auto url = util::Url::parse(text);
  if (url) return url->to_string();
  // Text without a scheme is the common mistake and gets the usual explanation.
  if (text.find(':') == std::string::npos) return fail("relative URL without a base");
  return fail(std::move(url.error().message));
}

json encode(const WebviewUrl& url) { return url.value; }

}  // namespace kestu
