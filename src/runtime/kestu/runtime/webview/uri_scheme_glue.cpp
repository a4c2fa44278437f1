#include "kestu/runtime/webview/uri_scheme_glue.hpp"

#include <fmt/format.h>
#include <libsoup/soup.h>

#include "kestu/ipc/headers.hpp"
#include "kestu/ipc/request_body.hpp"
#include "kestu/ipc/scheme.hpp"
#include "kestu/runtime/desktop_runtime.hpp"
#include "kestu/util/glib.hpp"
#include "kestu/runtime/webview/entry.hpp"
#include "kestu/util/task/boundary.hpp"

namespace kestu::runtime {

namespace {

// Method, address and headers; the body is read apart, without blocking (read_body_eagerly).
HttpRequest read_head(WebKitURISchemeRequest* request) {
  HttpRequest out;
  if (const char* method = webkit_uri_scheme_request_get_http_method(request)) out.method = method;
  if (out.method.empty()) out.method = "GET";
  if (const char* uri = webkit_uri_scheme_request_get_uri(request)) out.uri = uri;
  if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request)) {
    out.headers.reserve(16);  // a call has about ten, so the list grows once
    soup_message_headers_foreach(
        headers,
        [](const char* name, const char* value, gpointer data) noexcept {
          util::guarded("reading a request header", [&] { static_cast<HttpHeaders*>(data)->emplace_back(name, value); });
        },
        &out.headers);
  }
  return out;
}

// Hands the body to GLib without copying it.
util::GObjectPtr<GInputStream> body_stream(std::vector<std::uint8_t>&& body) {
  auto* owned = new std::vector<std::uint8_t>(std::move(body));
  const auto bytes = util::GBytesPtr::adopt(g_bytes_new_with_free_func(
      owned->data(), owned->size(), [](gpointer p) noexcept { delete static_cast<std::vector<std::uint8_t>*>(p); },
      owned));
  return util::GObjectPtr<GInputStream>::adopt(g_memory_input_stream_new_from_bytes(bytes.get()));
}

void finish_with_error(WebKitURISchemeRequest* request, GQuark domain, int code, const std::string& text) {
  const util::GErrorPtr error(g_error_new_literal(domain, code, text.c_str()));
  webkit_uri_scheme_request_finish_error(request, error.get());
}

void finish(WebKitURISchemeRequest* request, std::optional<HttpResponse> answer) {
  if (!answer) return finish_with_error(request, G_IO_ERROR, G_IO_ERROR_CANCELLED, "the request was dropped unanswered");
  const auto length = static_cast<gint64>(answer->body.size());
  const auto response = util::GObjectPtr<WebKitURISchemeResponse>::adopt(
      webkit_uri_scheme_response_new(body_stream(std::move(answer->body)).get(), length));
  webkit_uri_scheme_response_set_status(response.get(), answer->status, nullptr);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [name, value] : answer->headers) {
    if (g_ascii_strcasecmp(name.c_str(), "Content-Type") == 0)
      webkit_uri_scheme_response_set_content_type(response.get(), value.c_str());
    soup_message_headers_append(headers, name.c_str(), value.c_str());
  }
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

// Registered once per scheme, so a request's scheme is known without asking WebKit for it.
struct SchemeData {
  DesktopRuntime* runtime;
  std::string scheme;
};

void run_handler(const UriSchemeHandler& handler, const std::string& label, HttpRequest request,
                 UriSchemeResponder responder) {
  // A handler that throws drops its responder, which finishes the request with an error.
  util::guarded("custom scheme handler", [&] { handler(label, std::move(request), std::move(responder)); });
}

// Returns once the request is handed to a responder (which finishes it whatever happens next),
// or after finishing it here.
void serve(DesktopRuntime* runtime, const std::string& scheme, WebKitURISchemeRequest* request, bool& handed) {
  WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
  WebviewState* state = view ? webview_state(view) : nullptr;
  auto handler = state ? state->schemes.find(scheme) : decltype(state->schemes.end()){};
  if (!state || handler == state->schemes.end()) {
    handed = true;
    return finish_with_error(request, G_IO_ERROR, G_IO_ERROR_NOT_FOUND, fmt::format("no handler for scheme {}", scheme));
  }
  // The reference is released on the main thread when the request is finished, whichever
  // thread answered, so the request object never dies elsewhere.
  g_object_ref(request);
  auto responder = UriSchemeResponder::with_sink([runtime, request](std::optional<HttpResponse> answer) {
    auto complete = [request, answer = std::move(answer)]() mutable {
      finish(request, std::move(answer));
      g_object_unref(request);
    };
    if (runtime->is_main_thread()) return complete();
    if (!runtime->post(msg::Task{std::move(complete)})) {
      // The loop is gone; the process is ending and WebKit with it.
    }
  });
  handed = true;
  HttpRequest head = read_head(request);
  auto body = util::GObjectPtr<GInputStream>::adopt(webkit_uri_scheme_request_get_http_body(request));
  if (!body) return run_handler(handler->second, state->label, std::move(head), std::move(responder));
  // The web view may be gone when the body has arrived; the handler and label are kept, and
  // the handler answers for a web view it no longer finds. A call's body is normally all there,
  // and is then handled at once, as a request without a body is: a turn of the loop for it
  // would cost a call more than reading it does.
  const auto declared = ipc::declared_body_length(ipc::find_header(head.headers, "Content-Length"));
  ipc::read_body_eagerly(body.get(), ipc::kMaxRequestBody, declared,
                       [handler = handler->second, label = state->label, head = std::move(head),
                        responder = std::move(responder)](auto bytes) mutable {
                         // Every custom scheme refuses it alike, in the form a page of the ipc
                         // scheme reads as its call's error.
                         if (!bytes) return responder.respond(ipc::refused_request(bytes.error()));
                         head.body = std::move(*bytes);
                         run_handler(handler, label, std::move(head), std::move(responder));
                       });
}

// Serves every custom scheme of every web view.
void on_request(WebKitURISchemeRequest* request, gpointer data) noexcept {
  bool handed = false;
  const auto* scheme = static_cast<SchemeData*>(data);
  util::guarded("custom scheme request", [&] { serve(scheme->runtime, scheme->scheme, request, handed); },
                [&](std::string_view what) {
                  // WebKit would wait for an answer for ever.
                  if (!handed) finish_with_error(request, G_IO_ERROR, G_IO_ERROR_FAILED, std::string(what));
                });
}

}  // namespace

void register_custom_scheme(DesktopRuntime& runtime, WebKitWebContext* context, const std::string& scheme) {
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), &on_request, new SchemeData{&runtime, scheme},
                                         [](gpointer p) noexcept { delete static_cast<SchemeData*>(p); });
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace kestu::runtime
