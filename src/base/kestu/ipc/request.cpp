/*
 * Builds an InvokeRequest from one HTTP request: the command comes from the URI path, the key,
 * origin and callback ids from headers, and the body is read as bytes or JSON according to the
 * content type. The wanted headers are collected in one pass as pointers into the request, so its
 * headers can be moved into the result only at the very end. The helpers return either a value or
 * the error text for the caller to pass on.
 */
#include "kestu/ipc/request.hpp"

#include <fmt/format.h>

#include "kestu/ipc/decimal.hpp"
#include "kestu/ipc/headers.hpp"
#include "kestu/ipc/recent_url.hpp"
#include "kestu/util/media_type.hpp"
#include "kestu/util/percent.hpp"
#include "kestu/util/utf8.hpp"

namespace kestu::ipc {

namespace {

using Json = nlohmann::json;

// The path of a URI as sent: after the scheme and authority, before any query or fragment.
std::string_view uri_path(std::string_view uri) {
  const std::size_t colon = uri.find(':');
  std::string_view rest = colon == std::string_view::npos ? uri : uri.substr(colon + 1);
  if (rest.starts_with("//")) {
    rest.remove_prefix(2);
    const std::size_t end = rest.find_first_of("/?#");
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end);
  }
  return rest.substr(0, rest.find_first_of("?#"));
}

std::string command_from_uri(std::string_view uri) {
  std::string_view path = uri_path(uri);
  // Only one leading slash is dropped, and decoding comes after all cutting, so an encoded `%2F`
  // or `%3F` ends up inside the command: `/a%2Fb` becomes `a/b`. Bytes that are not UTF-8 are
  // converted lossily, not refused.
  if (path.starts_with('/')) path.remove_prefix(1);
  return util::utf8::lossy(util::percent::decode(path));
}

// The headers the protocol reads, found in one pass over the request's (the first of a name
// counts, whatever its case, as a lookup by name would find it). Their names differ in length,
// so most headers are passed over on their length alone.
struct ProtocolHeaders {
  // Null means that the header was absent. The pointers refer to strings in the request's own
  // headers and hold only while those stay in place.
  const std::string* content_type = nullptr;
  const std::string* key = nullptr;
  const std::string* origin = nullptr;
  const std::string* callback = nullptr;
  const std::string* error = nullptr;
};

ProtocolHeaders protocol_headers(const HttpHeaders& headers) {
  ProtocolHeaders found;
  const auto take = [](const std::string*& slot, const std::pair<std::string, std::string>& header,
                       std::string_view name) {
    // The null check is what makes the first of several equal names win.
    if (slot == nullptr && equals_ignore_ascii_case(header.first, name)) slot = &header.second;
  };
  for (const auto& header : headers) {
    // Each label is the length of the name beside it, such as 6 for `Origin`. A wrong label would
    // make its header look absent with no other sign, and a new name of a length already listed
    // has to share that case.
    switch (header.first.size()) {
      case 12: take(found.content_type, header, "Content-Type"); break;
      case 16: take(found.key, header, "Kestu-Invoke-Key"); break;
      case 6: take(found.origin, header, "Origin"); break;
      case 14: take(found.callback, header, "Kestu-Callback"); break;
      case 11: take(found.error, header, "Kestu-Error"); break;
      default: break;
    }
  }
  return found;
}

struct HeaderTexts {
  const char* missing;
  const char* not_text;
};

std::expected<std::string_view, std::string> text_header(const std::string* value, const HeaderTexts& texts) {
  if (value == nullptr) return std::unexpected(texts.missing);
  if (!is_visible_ascii(*value)) return std::unexpected(texts.not_text);
  return std::string_view(*value);
}

// Fails in three distinct ways, each with its own text: header absent, value not visible ASCII,
// value not a 32-bit decimal number.
std::expected<CallbackFn, std::string> callback_header(const std::string* value, const HeaderTexts& texts,
                                                       const char* not_numeric) {
  auto text = text_header(value, texts);
  if (!text) return std::unexpected(std::move(text.error()));
  const auto id = parse_u32_decimal(*text);
  if (!id) return std::unexpected(not_numeric);
  return CallbackFn{*id};
}

}  // namespace

std::expected<InvokeRequest, std::string> parse_invoke_request(HttpRequest request) {
  std::string command = command_from_uri(request.uri);

  const ProtocolHeaders found = protocol_headers(request.headers);

  // A missing Content-Type, or one that is not text, means raw bytes.
  util::MediaType content_type{"application", "octet-stream", {}};
  // A value that is not visible ASCII leaves the raw-bytes default standing, but a readable one
  // that does not parse is an error.
  if (const std::string* value = found.content_type; value != nullptr && is_visible_ascii(*value)) {
    auto parsed = util::parse_media_type(*value);
    if (!parsed) return std::unexpected("unknown content type");
    content_type = std::move(*parsed);
  }

  auto key = text_header(found.key, {"missing Kestu-Invoke-Key header", "Kestu invoke key header value must be a string"});
  if (!key) return std::unexpected(std::move(key.error()));

  auto origin = text_header(found.origin, {"missing Origin header", "Origin header value must be a string"});
  if (!origin) return std::unexpected(std::move(origin.error()));
  // The Origin header stands for the calling page's URL in the finished request.
  auto url = parse_recent_url(*origin);
  if (!url) return std::unexpected("Origin header is not a valid URL");

  auto callback = callback_header(
      found.callback, {"missing Kestu-Callback header", "Kestu callback header value must be a string"},
      "Kestu callback header value must be a numeric string");
  if (!callback) return std::unexpected(std::move(callback.error()));

  auto error = callback_header(found.error, {"missing Kestu-Error header", "Kestu error header value must be a string"},
                               "Kestu error header value must be a numeric string");
  if (!error) return std::unexpected(std::move(error.error()));

  InvokeBody body;
  if (content_type.is_exactly("application", "octet-stream")) {
    body = InvokeBody(std::move(request.body));
  } else if (content_type.is_exactly("application", "json")) {
    // An empty JSON body keeps the default InvokeBody; parsing empty text would throw and refuse
    // the call.
    if (!request.body.empty()) {
      try {
        auto value = Json::parse(request.body.begin(), request.body.end());
        // Parsing reads the bytes before they are moved, and the body then keeps them as the
        // source beside the parsed value. Swapping these two steps would parse an emptied buffer.
        body = InvokeBody(std::move(value)).with_source({std::make_shared<const Bytes>(std::move(request.body))});
      } catch (const Json::exception& e) {
        return std::unexpected(std::string(e.what()));
      }
    }
  } else {
    // Other types are refused even when the body is empty.
    return std::unexpected(fmt::format("content type {} is not implemented", content_type.to_string()));
  }

  // The key is copied before the headers it points into move.
  std::string invoke_key(*key);
  return InvokeRequest{std::move(command), *callback,         *error, std::move(*url), std::move(body),
                       std::move(request.headers), std::move(invoke_key)};
}

}  // namespace kestu::ipc
