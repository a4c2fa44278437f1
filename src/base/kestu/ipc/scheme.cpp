#include "kestu/ipc/scheme.hpp"

#include "kestu/ipc/headers.hpp"

namespace kestu::ipc {

namespace {

using Json = nlohmann::json;

HttpResponse text_response(std::uint16_t status, std::string_view text) {
  HttpResponse out;
  out.status = status;
  set_header(out.headers, "Content-Type", "text/plain");
  out.body.assign(text.begin(), text.end());
  return out;
}

// Every answer is built here without either header, so they are appended, not looked for.
void add_access_control(HttpResponse& response) {
  response.headers.emplace_back("Access-Control-Allow-Origin", "*");
  response.headers.emplace_back("Access-Control-Expose-Headers", "Kestu-Response");
}

// Sends the one answer of a call; a call released without one (a wrong invoke key, a
// command that dropped its resolver) is finished with kUnansweredStatus. Finishing it as a
// failed request instead would make the page take the scheme for blocked and send the same
// call again over postMessage, running the command a second time.
class UnansweredGuard {
 public:
  explicit UnansweredGuard(SendSchemeResponse send) : send_(std::move(send)) {}
  UnansweredGuard(UnansweredGuard&&) = default;
  UnansweredGuard& operator=(UnansweredGuard&&) = delete;
  UnansweredGuard(const UnansweredGuard&) = delete;
  UnansweredGuard& operator=(const UnansweredGuard&) = delete;
  ~UnansweredGuard() {
    if (!send_) return;
    HttpResponse response;
    response.status = kUnansweredStatus;
    send(std::move(response));
  }

  void send(HttpResponse response) {
    auto to = std::move(send_);
    send_ = SendSchemeResponse{};
    if (!to) return;
    add_access_control(response);
    to(std::move(response));
  }

 private:
  SendSchemeResponse send_;
};

}  // namespace

HttpResponse refused_request(std::string_view reason) {
  HttpResponse response = text_response(500, reason);
  add_access_control(response);
  return response;
}

HttpResponse scheme_response(InvokeResponse response) {
  HttpResponse out;
  out.status = 200;
  // Its two headers and the two of access control, without growing the list on the way; the
  // list starts empty, so none of them is looked for first.
  out.headers.reserve(4);
  if (!response.is_ok()) {
    out.headers.emplace_back("Content-Type", "application/json");
    out.headers.emplace_back("Kestu-Response", "error");
    // An error value that cannot be serialised still has to reach the page as an error.
    const std::string text = response.error().dump(-1, ' ', false, Json::error_handler_t::replace);
    out.body.assign(text.begin(), text.end());
    return out;
  }
  auto body = std::move(response).take_body();
  out.headers.emplace_back("Kestu-Response", "ok");
  if (body.is_raw()) {
    out.headers.emplace_back("Content-Type", "application/octet-stream");
    out.body = std::move(body).take_bytes();
  } else {
    out.headers.emplace_back("Content-Type", "application/json");
    out.body.assign(body.json_text().begin(), body.json_text().end());
  }
  return out;
}

void handle_scheme_request(HttpRequest request, FindWebview find_webview, SendSchemeResponse send) {
  const auto finish = [](SendSchemeResponse& to, HttpResponse response) {
    add_access_control(response);
    to(std::move(response));
  };
  if (request.method == "OPTIONS") {
    HttpResponse response;
    set_header(response.headers, "Access-Control-Allow-Headers", "*");
    return finish(send, std::move(response));
  }
  if (request.method != "POST") return finish(send, text_response(405, "only POST and OPTIONS are allowed"));

  RunInvoke run = find_webview ? find_webview() : RunInvoke{};
  if (!run) return finish(send, text_response(500, "failed to acquire webview reference"));
  auto parsed = parse_invoke_request(std::move(request));
  if (!parsed) return send(refused_request(parsed.error()));
  run(std::move(*parsed), [answer = UnansweredGuard(std::move(send))](InvokeResponse response) mutable {
    answer.send(scheme_response(std::move(response)));
  });
}

}  // namespace kestu::ipc
