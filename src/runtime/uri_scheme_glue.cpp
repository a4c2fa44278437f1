/*
 * Turns a WebKit request for a custom scheme into an HttpRequest, passes it to the handler that
 * the asking web view holds for that scheme, and finishes the WebKit request with the answer. A
 * context can be shared by several views, so the callback looks up the handler in the view's own
 * state on each request. The answer may come long after the callback has returned and from another
 * thread; a reference taken beforehand keeps the request alive until then.
 */
#include "runtime/uri_scheme_glue.hpp"

#include <fmt/format.h>
#include <libsoup/soup.h>

#include "runtime/desktop_runtime.hpp"
#include "runtime/log.hpp"
#include "runtime/webview_wrapper.hpp"

namespace kestu::runtime {

namespace {

// Copies everything out of the WebKit request, so the handler gets a value that does not depend on
// WebKit's object or on the main thread. A missing method becomes GET, and a missing URI or body
// stays empty.
HttpRequest read_request(WebKitURISchemeRequest* request) {
  HttpRequest out;
  if (const char* method = webkit_uri_scheme_request_get_http_method(request)) out.method = method;
  if (out.method.empty()) out.method = "GET";
  if (const char* uri = webkit_uri_scheme_request_get_uri(request)) out.uri = uri;
  if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request)) {
    out.headers.reserve(16);  // a call has about ten, so the list grows once
    soup_message_headers_foreach(
        headers,
        [](const char* name, const char* value, gpointer data) {
          // Appending keeps the order of the headers, and a name that occurs twice stays as two
          // entries.
          static_cast<HttpHeaders*>(data)->emplace_back(name, value);
        },
        &out.headers);
  }
  if (GInputStream* body = webkit_uri_scheme_request_get_http_body(request)) {
    std::uint8_t buffer[16384];
    // A read may return less than the buffer holds, so only zero (the end) or a negative result
    // (an error) ends the loop. A body of 40000 bytes takes at least three reads, such as 16384,
    // 16384 and 7232.
    for (;;) {
      const gssize n = g_input_stream_read(body, buffer, sizeof buffer, nullptr, nullptr);
      if (n <= 0) break;
      out.body.insert(out.body.end(), buffer, buffer + n);
    }
    g_object_unref(body);
  }
  return out;
}

// Hands the body to GLib without copying it.
GInputStream* body_stream(std::vector<std::uint8_t>&& body) {
  // The vector moves to the heap because its bytes must outlive this call: GLib reads them through
  // the stream and deletes the vector when the last reference to the GBytes goes.
  auto* owned = new std::vector<std::uint8_t>(std::move(body));
  GBytes* bytes = g_bytes_new_with_free_func(owned->data(), owned->size(),
                                             [](gpointer p) { delete static_cast<std::vector<std::uint8_t>*>(p); },
                                             owned);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  g_bytes_unref(bytes);
  return stream;
}

// An empty answer finishes the request with an error, so the page sees a failed load instead of
// waiting forever.
void finish(WebKitURISchemeRequest* request, std::optional<HttpResponse> answer) {
  if (!answer) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_CANCELLED, "the request was dropped unanswered");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  // Taken before the body is moved out on the next line; afterwards the size would no longer be
  // that of the answer.
  const auto length = static_cast<gint64>(answer->body.size());
  GInputStream* stream = body_stream(std::move(answer->body));
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, length);
  g_object_unref(stream);
  webkit_uri_scheme_response_set_status(response, answer->status, nullptr);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [name, value] : answer->headers) {
    // Header names compare without regard to case. WebKit takes the content type through its own
    // setter, and the header also goes into the list with the others.
    if (g_ascii_strcasecmp(name.c_str(), "Content-Type") == 0)
      webkit_uri_scheme_response_set_content_type(response, value.c_str());
    soup_message_headers_append(headers, name.c_str(), value.c_str());
  }
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
}

// Carries the runtime through WebKit's untyped callback pointer; the context frees it, so the
// runtime must outlive the requests of that context.
struct SchemeData {
  DesktopRuntime* runtime;
};

void on_request(WebKitURISchemeRequest* request, gpointer data) noexcept {
  auto* runtime = static_cast<SchemeData*>(data)->runtime;
  WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
  WebviewState* state = view ? webview_state(view) : nullptr;
  const char* scheme = webkit_uri_scheme_request_get_scheme(request);
  // Without a state the iterator is only a placeholder: the test below checks the state first and
  // never compares it.
  auto handler = state ? state->schemes.find(scheme ? scheme : "") : decltype(state->schemes.end()){};
  if (!state || handler == state->schemes.end()) {
    GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "no handler for scheme %s", scheme ? scheme : "");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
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
  try {
    // The handler owns the responder from here and may keep it to answer after this callback has
    // returned.
    handler->second(state->label, read_request(request), std::move(responder));
  } catch (const std::exception& e) {
    log_error(fmt::format("custom scheme handler failed: {}", e.what()));
  }
}

}  // namespace

void register_custom_scheme(DesktopRuntime& runtime, WebKitWebContext* context, const std::string& scheme) {
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), &on_request, new SchemeData{&runtime},
                                         [](gpointer p) { delete static_cast<SchemeData*>(p); });
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace kestu::runtime
