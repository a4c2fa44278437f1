#include "core/config/webview_url.hpp"

#include <glib.h>

namespace kestu {
namespace {

using nlohmann::json;
using namespace decode;

struct UriParse {
  std::optional<std::string> scheme;
  std::string error;
};

// Lenient parsing, so that text a browser accepts (spaces in paths and the like) keeps
// its scheme instead of silently turning into an asset path.
UriParse parse_uri(const std::string& text) {
  GError* error = nullptr;
  GUri* uri = g_uri_parse(text.c_str(), static_cast<GUriFlags>(G_URI_FLAGS_PARSE_RELAXED | G_URI_FLAGS_ENCODED),
                          &error);
  UriParse out;
  if (uri == nullptr) {
    out.error = error != nullptr ? error->message : "invalid URL";
    g_clear_error(&error);
    return out;
  }
  gchar* scheme = g_ascii_strdown(g_uri_get_scheme(uri), -1);
  out.scheme = scheme;
  g_free(scheme);
  g_uri_unref(uri);
  return out;
}

}  // namespace

std::optional<std::string> absolute_url_scheme(const std::string& text) {
  // GLib takes a text with an embedded NUL as its prefix; such text is no URL.
  if (text.find('\0') != std::string::npos) return std::nullopt;
  return parse_uri(text).scheme;
}

WebviewUrl parse_webview_url(const std::string& text) {
  auto scheme = absolute_url_scheme(text);
  if (!scheme) return WebviewUrl::app(text);
  if (*scheme == "http" || *scheme == "https") return WebviewUrl::external(text);
  return WebviewUrl::custom_protocol(text);
}

Decoded<WebviewUrl> decode_webview_url(const json& value) {
  if (!value.is_string()) return fail(untagged_mismatch("WebviewUrlDeserializer"));
  return parse_webview_url(value.get_ref<const std::string&>());
}

Decoded<std::string> decode_absolute_url(const json& value) {
  if (!value.is_string()) return fail(invalid_type(value, "a string representing an URL"));
  const auto& text = value.get_ref<const std::string&>();
  if (text.find('\0') != std::string::npos) return fail("invalid URL");
  auto parsed = parse_uri(text);
  if (parsed.scheme) return text;
  // Text without a scheme is the common mistake and gets the usual explanation.
  if (text.find(':') == std::string::npos) return fail("relative URL without a base");
  return fail(parsed.error);
}

// The kind is not written; decoding derives it again from the text.
json encode(const WebviewUrl& url) { return url.value; }

}  // namespace kestu
