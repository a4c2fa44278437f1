// layer: core. The ipc scheme request as WebKit hands it over. Input: method, URI and then
// "name: value" header lines separated by newlines; an empty line starts the body. A parsed
// request names a valid UTF-8 command taken from the path, and ids the headers gave.
#include "kestu/ipc/decimal.hpp"
#include "kestu/ipc/headers.hpp"
#include "kestu/ipc/request.hpp"
#include "target.hpp"
#include "kestu/util/percent.hpp"
#include "kestu/util/utf8.hpp"

namespace {

std::string_view next_line(std::string_view& rest) {
  const auto cut = rest.find('\n');
  const std::string_view line = rest.substr(0, cut);
  rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
  return line;
}

}  // namespace

KESTU_FUZZ_TARGET(scheme_request) {
  using kestu::fuzz::require;
  std::string_view rest = kestu::fuzz::text(data);
  kestu::HttpRequest request;
  request.method = next_line(rest);
  request.uri = next_line(rest);
  while (!rest.empty()) {
    const std::string_view line = next_line(rest);
    if (line.empty()) break;
    const auto colon = line.find(": ");
    if (colon == std::string_view::npos) {
      request.headers.emplace_back(std::string(line), "");
    } else {
      request.headers.emplace_back(std::string(line.substr(0, colon)), std::string(line.substr(colon + 2)));
    }
  }
  request.body.assign(rest.begin(), rest.end());
  const kestu::HttpHeaders headers = request.headers;
  const std::string uri = request.uri;

  auto parsed = kestu::ipc::parse_invoke_request(std::move(request));
  if (!parsed) {
    require(!parsed.error().empty(), "a refusal says why");
    return;
  }
  require(kestu::util::utf8::is_valid(parsed->cmd), "the command is valid UTF-8");
  const std::string* callback = kestu::ipc::find_header(headers, "Kestu-Callback");
  const std::string* error = kestu::ipc::find_header(headers, "Kestu-Error");
  const std::string* key = kestu::ipc::find_header(headers, "Kestu-Invoke-Key");
  require(callback && error && key, "an accepted request had its headers");
  require(kestu::ipc::parse_u32_decimal(*callback) == parsed->callback.id, "the success id is the header's");
  require(kestu::ipc::parse_u32_decimal(*error) == parsed->error.id, "the error id is the header's");
  require(parsed->invoke_key == *key, "the key is the header's");
  require(parsed->headers == headers, "the headers go whole into the request");
  require(kestu::util::Url::parse(parsed->url.to_string()) == parsed->url, "the page URL reads back");
}
