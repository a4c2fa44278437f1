#pragma once
// What a web view loads first: an external http(s) URL, a URL of any other scheme
// (served by a custom protocol), or the path of an asset of the application.
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "kestu/config/decode.hpp"

namespace kestu {

struct WebviewUrl {
  enum class Kind : std::uint8_t { App, External, CustomProtocol };

  Kind kind = Kind::App;
  // The URL in its normalised text for External and CustomProtocol; the asset path for App.
  std::string value = "index.html";

  // The three kinds, from text already known to be of that kind (parse_webview_url decides it for any text).
  static WebviewUrl app(std::string path) { return {Kind::App, std::move(path)}; }
  static WebviewUrl external(std::string url) { return {Kind::External, std::move(url)}; }
  static WebviewUrl custom_protocol(std::string url) { return {Kind::CustomProtocol, std::move(url)}; }

  bool operator==(const WebviewUrl&) const = default;
};

// Text that parses as an absolute URL is External for "http"/"https" and CustomProtocol
// for any other scheme; any other text is an App path. A value that is not text is
// rejected, as no variant of the URL shape matches it.
WebviewUrl parse_webview_url(const std::string& text);
// parse_webview_url for a JSON string; anything that is not text is rejected.
decode::Decoded<WebviewUrl> decode_webview_url(const nlohmann::json& value);

// An absolute URL given as text (the proxy URL), normalised; relative text is rejected.
decode::Decoded<std::string> decode_absolute_url(const nlohmann::json& value);

// Every kind is encoded as its text.
nlohmann::json encode(const WebviewUrl& url);

}  // namespace kestu
