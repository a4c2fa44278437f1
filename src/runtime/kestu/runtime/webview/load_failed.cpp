// Main-frame loads that fail (network, certificate, server error status) go to the web view's
// trouble handler instead of WebKit's bare error text, which offers no way back.
#include <fmt/format.h>

#include <string>

#include "kestu/runtime/webview/load_failed.hpp"
#include "kestu/util/task/boundary.hpp"

namespace kestu::runtime {

namespace {

void report(WebviewState& state, LoadTrouble trouble) {
  (void)util::guarded("load-trouble handler", [&] { state.load_trouble_handler(trouble); });
}

// Failures that are not the page failing: a load replaced by another, a download, a plug-in.
bool is_interruption(const GError* error) {
  return g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
         g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE) ||
         g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_CANNOT_USE_RESTRICTED_PORT) ||
         g_error_matches(error, WEBKIT_PLUGIN_ERROR, WEBKIT_PLUGIN_ERROR_WILL_HANDLE_LOAD);
}

gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer data) noexcept {
  auto* state = static_cast<WebviewState*>(data);
  if (!state->load_trouble_handler || !uri || is_interruption(error)) return FALSE;
  (void)util::guarded("a failed load", [&] {
    report(*state, {LoadTrouble::Kind::Network, uri, error ? error->message : "the page could not be loaded"});
  });
  return TRUE;
}

std::string certificate_problem(GTlsCertificateFlags flags) {
  // The most telling problem first; a certificate usually has one.
  if (flags & G_TLS_CERTIFICATE_UNKNOWN_CA) return "the certificate is not signed by a trusted authority";
  if (flags & G_TLS_CERTIFICATE_BAD_IDENTITY) return "the certificate belongs to another site";
  if (flags & G_TLS_CERTIFICATE_EXPIRED) return "the certificate has expired";
  if (flags & G_TLS_CERTIFICATE_NOT_ACTIVATED) return "the certificate is not valid yet";
  if (flags & G_TLS_CERTIFICATE_REVOKED) return "the certificate has been revoked";
  if (flags & G_TLS_CERTIFICATE_INSECURE) return "the certificate uses an insecure algorithm";
  return "the certificate could not be verified";
}

// Returning true stops WebKit here: the page is never loaded past a certificate it refused.
gboolean on_tls_errors(WebKitWebView*, gchar* uri, GTlsCertificate*, GTlsCertificateFlags flags,
                       gpointer data) noexcept {
  auto* state = static_cast<WebviewState*>(data);
  if (!state->load_trouble_handler || !uri) return FALSE;
  (void)util::guarded("a refused certificate", [&] {
    report(*state, {LoadTrouble::Kind::Certificate, uri, certificate_problem(flags)});
  });
  return TRUE;
}

// A server error page is a load that succeeded as far as WebKit knows; it is reported as a
// site that is unavailable.
void on_committed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) noexcept {
  auto* state = static_cast<WebviewState*>(data);
  if (event != WEBKIT_LOAD_COMMITTED || !state->load_trouble_handler) return;
  WebKitWebResource* main = webkit_web_view_get_main_resource(view);
  WebKitURIResponse* response = main ? webkit_web_resource_get_response(main) : nullptr;
  const char* uri = webkit_web_view_get_uri(view);
  if (!response || !uri) return;
  const std::string_view url(uri);
  if (!url.starts_with("https:") && !url.starts_with("http:")) return;
  const guint status = webkit_uri_response_get_status_code(response);
  if (status >= 500 && status < 600)
    (void)util::guarded("a server error", [&] { report(*state, {LoadTrouble::Kind::HttpStatus, uri, fmt::format("HTTP {}", status)}); });
}

}  // namespace

void connect_load_failed_handlers(WebKitWebView* view, WebviewState& state) {
  g_signal_connect(view, "load-failed", G_CALLBACK(on_load_failed), &state);
  g_signal_connect(view, "load-failed-with-tls-errors", G_CALLBACK(on_tls_errors), &state);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_committed), &state);
}

}  // namespace kestu::runtime
