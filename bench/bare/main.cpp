// The floor every framework figure is measured against: one window, one web view, a custom
// scheme that serves pages and answers POSTs at once, and a script-message handler that
// answers by evaluating a script. No framework code at all.
//
//   bench_bare <pages-dir> <page> [query]
//
// The page runs the work and posts {"done": results} to the handler; the results are printed
// as one line "RESULT <json>" and the program ends.
#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench_payloads.hpp"

namespace {

using Json = nlohmann::json;

std::string pages_dir;
WebKitWebView* view = nullptr;

std::vector<std::uint8_t> read_body(WebKitURISchemeRequest* request) {
  std::vector<std::uint8_t> out;
  if (GInputStream* body = webkit_uri_scheme_request_get_http_body(request)) {
    std::uint8_t buffer[16384];
    for (;;) {
      const gssize n = g_input_stream_read(body, buffer, sizeof buffer, nullptr, nullptr);
      if (n <= 0) break;
      out.insert(out.end(), buffer, buffer + n);
    }
    g_object_unref(body);
  }
  return out;
}

// With `wire`, the answer also carries the framework's headers beyond these two, as a call over
// the protocol's wire is answered.
void respond(WebKitURISchemeRequest* request, int status, const char* type, std::vector<std::uint8_t> body,
             bool wire = false) {
  auto* owned = new std::vector<std::uint8_t>(std::move(body));
  GBytes* bytes = g_bytes_new_with_free_func(owned->data(), owned->size(),
                                             [](gpointer p) { delete static_cast<std::vector<std::uint8_t>*>(p); },
                                             owned);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  g_bytes_unref(bytes);
  g_object_unref(stream);
  webkit_uri_scheme_response_set_status(response, static_cast<guint>(status), nullptr);
  webkit_uri_scheme_response_set_content_type(response, type);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", type);
  soup_message_headers_append(headers, "Access-Control-Allow-Origin", "*");
  if (wire) {
    soup_message_headers_append(headers, "Access-Control-Expose-Headers", "Kestu-Response");
    soup_message_headers_append(headers, "Kestu-Response", status == 200 ? "ok" : "error");
  }
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
}

std::vector<std::uint8_t> text_bytes(const std::string& text) { return {text.begin(), text.end()}; }

// The same work the framework's commands do, answered at once.
std::optional<std::string> answer_json(const std::string& command, const Json& payload) {
  if (command == "greet") return Json(bench::greeting(payload.value("name", std::string()))).dump();
  if (command == "json") return bench::json_payload().dump();
  if (command == "json_n") return bench::json_of_size(payload.value("size", std::size_t{0})).dump();
  if (command == "rss") return Json(bench::resident_kib()).dump();
  if (command == "mark") {
    bench::count_mark(payload.value("label", std::string("mark")));
    return "true";
  }
  return std::nullopt;
}

// With `over_wire`, the request came over the protocol's wire and is answered so.
void answer(WebKitURISchemeRequest* request, bool over_wire) {
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  std::string path = webkit_uri_scheme_request_get_path(request);
  if (method && std::string(method) == "POST") {
    const auto body = read_body(request);
    const std::string command = path.substr(1);
    if (command == "bytes") return respond(request, 200, "application/octet-stream", bench::bytes_payload(), over_wire);
    const Json payload = Json::parse(body.begin(), body.end(), nullptr, false);
    if (command == "bytes_n" && payload.is_object()) {
      return respond(request, 200, "application/octet-stream",
                     bench::bytes_of_size(payload.value("size", std::size_t{0})), over_wire);
    }
    if (auto text = answer_json(command, payload.is_discarded() ? Json::object() : payload))
      return respond(request, 200, "application/json", text_bytes(*text), over_wire);
    return respond(request, 404, "text/plain", text_bytes("no such command"), over_wire);
  }
  std::ifstream file(pages_dir + path, std::ios::binary);
  if (!file) return respond(request, 404, "text/plain", text_bytes("not found"), over_wire);
  std::vector<std::uint8_t> content{std::istreambuf_iterator<char>(file), {}};
  respond(request, 200, path.ends_with(".js") ? "application/javascript" : "text/html", std::move(content), over_wire);
}

void on_scheme(WebKitURISchemeRequest* request, gpointer) { answer(request, false); }

// A call over the protocol's wire: the same answers, after reading and checking what the
// protocol carries in its headers.
void on_protocol_call(WebKitURISchemeRequest* request, gpointer) {
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  if (method && std::string(method) == "OPTIONS") {
    respond(request, 200, "text/plain", {}, true);
  } else {
    SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
    const char* key = soup_message_headers_get_one(headers, "Kestu-Invoke-Key");
    const bool shaped = key && std::string(key) == "bench-invoke-key-0123456789abcdef" &&
                        soup_message_headers_get_one(headers, "Kestu-Callback") &&
                        soup_message_headers_get_one(headers, "Kestu-Error") &&
                        soup_message_headers_get_one(headers, "Origin");
    if (shaped) {
      answer(request, true);
    } else {
      respond(request, 400, "text/plain", text_bytes("not a protocol call"), true);
    }
  }
}

void evaluate(const std::string& script) {
  webkit_web_view_evaluate_javascript(view, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                      nullptr, nullptr, nullptr);
}

// A window beside the main one with a web view on a blank page, as the framework's are.
GtkWidget* open_window() {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 800, 600);
  GtkWidget* second = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", webkit_web_view_get_context(view),
                                              nullptr));
  gtk_container_add(GTK_CONTAINER(window), second);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(second), "bench://localhost/blank.html");
  gtk_widget_show_all(window);
  return window;
}

// Work asked for by script message that is not an answer of a command: the events (one
// evaluation each, the cheapest delivery WebKitGTK has) and the windows. Answers its result.
std::optional<std::string> answer_native(const std::string& command, const Json& payload) {
  const int count = payload.value("count", 0);
  if (command == "emit") {
    for (int i = 0; i < count; ++i) evaluate("window.__benchEvent(" + std::to_string(i) + ")");
    return std::to_string(count);
  }
  if (command == "windows") {
    for (int i = 0; i < count; ++i) open_window();
    return std::to_string(count);
  }
  if (command == "cycle") {
    for (int i = 0; i < count; ++i) gtk_widget_destroy(open_window());
    return std::to_string(count);
  }
  return std::nullopt;
}

void on_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer) {
  char* text = jsc_value_to_string(webkit_javascript_result_get_js_value(result));
  const Json message = Json::parse(text ? text : "", nullptr, false);
  g_free(text);
  if (!message.is_object()) return;
  if (message.contains("done")) {
    std::printf("RESULT %s\n", message["done"].dump().c_str());
    std::fflush(stdout);
    gtk_main_quit();
    return;
  }
  const std::string command = message.value("cmd", std::string());
  const Json payload = message.value("payload", Json::object());
  auto answer = answer_native(command, payload);
  if (!answer) answer = answer_json(command, payload);
  evaluate("window.__benchAnswer(" + message.value("id", Json(0)).dump() + ", " +
           (answer ? *answer : std::string("null")) + ")");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s <pages-dir> <page> [query]\n", argv[0]);
    return 2;
  }
  pages_dir = argv[1];
  gtk_init(&argc, &argv);

  WebKitWebContext* context = webkit_web_context_get_default();
  webkit_web_context_register_uri_scheme(context, "bench", on_scheme, nullptr, nullptr);
  webkit_web_context_register_uri_scheme(context, "benchipc", on_protocol_call, nullptr, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, "benchipc");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "benchipc");
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  webkit_user_content_manager_register_script_message_handler(content, "bench");
  g_signal_connect(content, "script-message-received::bench", G_CALLBACK(on_message), nullptr);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Tovra");
  gtk_window_set_default_size(GTK_WINDOW(window), 1200, 820);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content, nullptr));
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));

  std::string url = std::string("bench://localhost/") + argv[2];
  if (argc > 3) url += std::string("?") + argv[3];
  webkit_web_view_load_uri(view, url.c_str());
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
