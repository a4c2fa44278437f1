// Permission requests of pages. Microphone, camera and screen sharing are asked of the user
// once per origin, with a dialog naming the origin and what it wants, and only for the
// service's origin; every other origin and every other kind is denied without asking.
#include <fmt/format.h>

#include <vector>

#include "runtime/desktop_runtime.hpp"
#include "runtime/log.hpp"
#include "runtime/service_features.hpp"
#include "util/log.hpp"
#include "util/url.hpp"

namespace kestu::runtime {

namespace {

std::vector<std::string> media_kinds(WebKitUserMediaPermissionRequest* request) {
  std::vector<std::string> kinds;
  if (webkit_user_media_permission_is_for_display_device(request)) return {"screen"};
  if (webkit_user_media_permission_is_for_audio_device(request)) kinds.emplace_back("microphone");
  if (webkit_user_media_permission_is_for_video_device(request)) kinds.emplace_back("camera");
  return kinds;
}

std::string describe(const std::vector<std::string>& kinds) {
  if (kinds.size() == 1 && kinds[0] == "screen") return "share your screen";
  if (kinds.size() == 2) return "use your microphone and camera";
  return fmt::format("use your {}", kinds.empty() ? "devices" : kinds[0]);
}

struct Question {
  DesktopRuntime* runtime;
  GObjectPtr<WebKitPermissionRequest> request;
  std::string origin;
  std::vector<std::string> kinds;
};

void on_response(GtkDialog* dialog, int response, gpointer data) noexcept {
  std::unique_ptr<Question> q(static_cast<Question*>(data));
  gtk_widget_destroy(GTK_WIDGET(dialog));
  // Closing the dialog decides nothing for next time, and nothing is allowed now.
  if (response != GTK_RESPONSE_ACCEPT && response != GTK_RESPONSE_REJECT) {
    webkit_permission_request_deny(q->request.get());
    return;
  }
  const bool allowed = response == GTK_RESPONSE_ACCEPT;
  if (ServiceFeatures* features = q->runtime->service()) {
    for (const auto& kind : q->kinds)
      if (auto r = features->permissions.remember(q->origin, kind, allowed); !r)
        log_error(fmt::format("cannot keep the answer about the {}: {}", kind, r.error().message()));
  }
  if (allowed) webkit_permission_request_allow(q->request.get());
  else webkit_permission_request_deny(q->request.get());
}

void ask(WebviewState& state, WebKitPermissionRequest* request, std::string origin, std::vector<std::string> kinds) {
  auto it = state.runtime->windows().find(state.window_id);
  GtkWindow* parent = it == state.runtime->windows().end() ? nullptr : it->second->inner.get();
  GtkWidget* dialog = gtk_message_dialog_new(parent, GTK_DIALOG_DESTROY_WITH_PARENT, GTK_MESSAGE_QUESTION,
                                             GTK_BUTTONS_NONE, "Allow %s to %s?", origin.c_str(), describe(kinds).c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), "Permission request");
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "Your answer is remembered for this site.");
  gtk_dialog_add_buttons(GTK_DIALOG(dialog), "_Deny", GTK_RESPONSE_REJECT, "_Allow", GTK_RESPONSE_ACCEPT, nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_REJECT);
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  auto* q = new Question{state.runtime, GObjectPtr<WebKitPermissionRequest>::ref(request), std::move(origin), std::move(kinds)};
  g_signal_connect(dialog, "response", G_CALLBACK(on_response), q);
  // Shown without running a loop of its own: the answer arrives as a signal.
  gtk_widget_show(dialog);
}

gboolean on_permission_request(WebKitWebView* view, WebKitPermissionRequest* request, gpointer data) noexcept {
  auto* state = static_cast<WebviewState*>(data);
  ServiceFeatures* features = state->runtime->service();
  const char* uri = webkit_web_view_get_uri(view);
  if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request) && is_service_uri(*features, uri)) {
    auto kinds = media_kinds(WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request));
    bool all_allowed = !kinds.empty();
    std::vector<std::string> open;
    for (const auto& kind : kinds) {
      const auto answer = features->permissions.answer(features->config->origin, kind);
      if (answer && !*answer) {
        webkit_permission_request_deny(request);
        return TRUE;
      }
      if (!answer) all_allowed = false;
    }
    if (all_allowed) webkit_permission_request_allow(request);
    else ask(*state, request, features->config->origin, std::move(kinds));
    return TRUE;
  }
  // WebKit asks only on a user gesture, even for the origin granted up front, and a request
  // carries no origin of its own: it is judged by the page the view shows.
  if (WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request) && is_service_uri(*features, uri)) {
    webkit_permission_request_allow(request);
    return TRUE;
  }
  util::log(util::LogLevel::Info, fmt::format("denied a {} from {}", G_OBJECT_TYPE_NAME(request), uri ? uri : "a page"));
  webkit_permission_request_deny(request);
  return TRUE;
}

}  // namespace

void connect_permission_requests(WebKitWebView* view, WebviewState& state) {
  g_signal_connect(view, "permission-request", G_CALLBACK(on_permission_request), &state);
}

}  // namespace kestu::runtime
