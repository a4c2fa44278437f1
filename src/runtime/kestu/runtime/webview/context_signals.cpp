// Signals of a web context: downloads, and the automation session WebDriver drives.
#include <fmt/format.h>

#include "kestu/runtime/desktop_runtime.hpp"
#include "kestu/runtime/webview/extension_calls.hpp"
#include "kestu/runtime/log.hpp"
#include "kestu/util/glib.hpp"
#include "kestu/runtime/webview/context_signals.hpp"
#include "kestu/util/url.hpp"
#include "kestu/util/task/boundary.hpp"

namespace kestu::runtime {

namespace {

// Returns the first view found that was made for automation, going through the windows in their
// map's order. Entries without a native view are skipped; null means there is no such view.
WebKitWebView* automation_view(DesktopRuntime& runtime) {
  for (auto& [id, window] : runtime.windows())
    for (auto& webview : window->webviews)
      if (webview->inner && webkit_web_view_is_controlled_by_automation(webview->inner.get()))
        return webview->inner.get();
  return nullptr;
}

WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer data) noexcept {
  // The driver gets the window's own web view, which was created for automation.
  return automation_view(*static_cast<DesktopRuntime*>(data));
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) noexcept {
  auto* runtime = static_cast<DesktopRuntime*>(data);
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, runtime->application_name().c_str());
  const auto v = runtime->application_version();
  webkit_application_info_set_version(info, v.major, v.minor, v.patch);
  webkit_automation_session_set_application_info(session, info);
  // The session holds its own reference, so the one from webkit_application_info_new is given back
  // here.
  webkit_application_info_unref(info);
  // WebKit emits this on the session when the driver wants a view to work in, so it is connected
  // as soon as the session starts.
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), runtime);
}

// Asks the application where a download goes. FALSE leaves the question to the next handler or to
// WebKit; TRUE says it was settled here, by the application's choice or by cancelling.
gboolean decide_destination(WebKitDownload* download, const gchar* suggested) {
  WebKitWebView* view = webkit_download_get_web_view(download);
  WebviewState* state = view ? webview_state(view) : nullptr;
  const char* uri = webkit_uri_request_get_uri(webkit_download_get_request(download));
  if (!state || !state->download_handler || !uri || !util::Url::parse(uri)) {
    // Without a handler the download takes WebKit's default destination; an unparsable URL is refused.
    if (uri && !util::Url::parse(uri)) webkit_download_cancel(download);
    return FALSE;
  }
  const char* downloads = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  // The proposal offered to the handler: "report.pdf" lands in the user's download folder, or in
  // the home directory when no such folder is configured.
  const util::GCharPtr dest(g_build_filename(downloads ? downloads : g_get_home_dir(), suggested, nullptr));
  DownloadEvent event{DownloadEvent::Kind::Requested, {}, {}, false};
  // Copying the strings may throw, so the event is filled in under a guard of its own, and the
  // handler is not called with a half-made event.
  const bool made = util::guarded("a download's destination", [&] {
    event.url = uri;
    event.path = dest.get();
  });
  // A handler that fails has not agreed to the download.
  if (!made || !util::guarded_or("download handler", false, [&] { return state->download_handler(event); })) {
    webkit_download_cancel(download);
    return TRUE;
  }
  // The handler receives the event itself and may have changed the path. WebKit is given it as a
  // file URI, hence the conversion.
  if (event.path) {
    const util::GCharPtr file_uri(g_filename_to_uri(event.path->c_str(), nullptr, nullptr));
    if (file_uri) webkit_download_set_destination(download, file_uri.get());
  }
  return TRUE;
}

// Building the event allocates and so may throw; nothing may leave the signal handler.
gboolean on_decide_destination(WebKitDownload* download, gchar* suggested, gpointer) noexcept {
  return util::guarded_or("download destination", gboolean(FALSE), [&] { return decide_destination(download, suggested); });
}

// Reports the end of a download under the same conditions as the request: a view with a handler
// and a URL that parses. Otherwise it stays silent.
void report_finished(WebKitDownload* download, bool success) {
  WebKitWebView* view = webkit_download_get_web_view(download);
  WebviewState* state = view ? webview_state(view) : nullptr;
  const char* uri = webkit_uri_request_get_uri(webkit_download_get_request(download));
  if (!state || !state->download_handler || !uri || !util::Url::parse(uri)) return;
  // Stays empty when WebKit has no destination for the download or its URI names no local file.
  std::optional<std::string> path;
  if (const char* dest = webkit_download_get_destination(download)) {
    if (const util::GCharPtr file(g_filename_from_uri(dest, nullptr, nullptr)); file) path = file.get();
  }
  DownloadEvent event{DownloadEvent::Kind::Finished, uri, std::move(path), success};
  (void)util::guarded("download handler", [&] { state->download_handler(event); });
}

// Connects the handlers per download, since these signals belong to the download and not to the
// context.
void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer data) noexcept {
  g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), nullptr);
  // WebKit emits "finished" after "failed" as well. The mark left by the failure handler keeps
  // such a download from being reported a second time, as a success.
  g_signal_connect(download, "finished", G_CALLBACK(+[](WebKitDownload* d, gpointer) noexcept {
                     if (!g_object_get_data(G_OBJECT(d), "kestu-failed"))
                       (void)util::guarded("download finished", [&] { report_finished(d, true); });
                   }),
                   nullptr);
  g_signal_connect(download, "failed", G_CALLBACK(+[](WebKitDownload* d, GError*, gpointer) noexcept {
                     // Set before reporting, so the mark is there even if the application's
                     // handler throws.
                     g_object_set_data(G_OBJECT(d), "kestu-failed", GINT_TO_POINTER(1));
                     (void)util::guarded("download failed", [&] { report_finished(d, false); });
                   }),
                   nullptr);
  // After the application's own handler, which so decides a download's destination first.
  tell_extensions_of_download(*static_cast<DesktopRuntime*>(data), download);
}

}  // namespace

// The handlers keep a plain pointer to the runtime, so it must outlive the signals of this
// context. The automation handler is connected only on request; without it a starting session is
// given neither the application's name nor a view.
void connect_context_signals(DesktopRuntime& runtime, WebKitWebContext* context, bool automation) {
  g_signal_connect(context, "download-started", G_CALLBACK(on_download_started), &runtime);
  if (automation) g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), &runtime);
}

}  // namespace kestu::runtime
