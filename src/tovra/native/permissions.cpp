// Permission requests of pages. Microphone and camera are asked of the user once per origin,
// screen sharing every time, with a dialog naming the origin and what it wants, and only for
// the service's origin; every other origin and every other kind is denied without asking.
#include <fmt/format.h>

#include <algorithm>
#include <vector>

#include "kestu/runtime/log.hpp"
#include "kestu/util/log.hpp"
#include "kestu/util/task/boundary.hpp"
#include "tovra/native/features.hpp"
#include "tovra/service/permission_memory.hpp"

namespace tovra::native {

namespace {

using kestu::runtime::log_error;
namespace util = kestu::util;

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

// Where a web view's open question is noted, so that a page cannot stack questions: while one
// is open, its web view's next request is denied without one.
constexpr const char* kOpenQuestion = "tovra-permission-question";

// One open question; the dialog owns it, so it goes with the dialog however that ends (an
// answer, or the window closing under it, which leaves the request to WebKit's own denial).
struct Question {
  Features* features;
  GObjectPtr<WebKitWebView> view;
  GObjectPtr<WebKitPermissionRequest> request;
  std::string origin;
  std::vector<std::string> kinds;

  Question(Features* f, WebKitWebView* v, WebKitPermissionRequest* q, std::string o, std::vector<std::string> k)
      : features(f),
        view(GObjectPtr<WebKitWebView>::ref(v)),
        request(GObjectPtr<WebKitPermissionRequest>::ref(q)),
        origin(std::move(o)),
        kinds(std::move(k)) {
    g_object_set_data(G_OBJECT(view.get()), kOpenQuestion, this);
  }
  ~Question() { g_object_set_data(G_OBJECT(view.get()), kOpenQuestion, nullptr); }
  Question(const Question&) = delete;
  Question& operator=(const Question&) = delete;
};

bool keeps_answer(const std::vector<std::string>& kinds) {
  return std::ranges::all_of(kinds, [](const std::string& k) { return service::PermissionMemory::is_kept(k); });
}

void answer(const Question& q, int response) {
  // Closing the dialog (Escape, the window's close button) decides nothing for next time, and
  // allows nothing now.
  if (response != GTK_RESPONSE_ACCEPT && response != GTK_RESPONSE_REJECT) {
    webkit_permission_request_deny(q.request.get());
    return;
  }
  const bool allowed = response == GTK_RESPONSE_ACCEPT;
  for (const auto& kind : q.kinds)
    if (auto r = q.features->permissions.remember(q.origin, kind, allowed); !r)
      log_error(fmt::format("cannot keep the answer about the {}: {}", kind, r.error().message()));
  if (allowed) webkit_permission_request_allow(q.request.get());
  else webkit_permission_request_deny(q.request.get());
}

void on_response(GtkDialog* dialog, int response, gpointer data) noexcept {
  (void)util::guarded("permission answer", [&] { answer(*static_cast<const Question*>(data), response); });
  // Frees the question with the dialog.
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

void ask(Features& features, WebKitWebView* view, WebKitPermissionRequest* request, std::string origin,
         std::vector<std::string> kinds) {
  GtkWindow* parent = features.host->window(window_of(features, view));
  const std::string question = fmt::format("Allow {} to {}?", origin, describe(kinds));
  const char* remembered = keeps_answer(kinds) ? "Your answer is remembered for this site." : "You are asked each time.";
  GtkWidget* dialog = gtk_message_dialog_new(parent, GTK_DIALOG_DESTROY_WITH_PARENT, GTK_MESSAGE_QUESTION,
                                             GTK_BUTTONS_NONE, "%s", question.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), "Permission request");
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", remembered);
  // A message dialog names itself after its kind ("Question"); a screen reader should say what
  // is asked, and whether the answer is kept, when the dialog comes up.
  AtkObject* accessible = gtk_widget_get_accessible(dialog);
  atk_object_set_name(accessible, question.c_str());
  atk_object_set_description(accessible, remembered);
  gtk_dialog_add_buttons(GTK_DIALOG(dialog), "_Deny", GTK_RESPONSE_REJECT, "_Allow", GTK_RESPONSE_ACCEPT, nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_REJECT);
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  auto* q = new Question(&features, view, request, std::move(origin), std::move(kinds));
  g_object_set_data_full(G_OBJECT(dialog), "tovra-question", q, +[](gpointer p) { delete static_cast<Question*>(p); });
  g_signal_connect(dialog, "response", G_CALLBACK(on_response), q);
  // Shown without running a loop of its own: the answer arrives as a signal.
  gtk_widget_show(dialog);
}

void decide(Features& features, WebKitWebView* view, WebKitPermissionRequest* request) {
  const char* uri = webkit_web_view_get_uri(view);
  if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request) && is_service_uri(features, uri)) {
    if (g_object_get_data(G_OBJECT(view), kOpenQuestion)) {
      util::log(util::LogLevel::Info, "denied a media request while the question before it is open");
      webkit_permission_request_deny(request);
      return;
    }
    auto kinds = media_kinds(WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request));
    bool all_allowed = !kinds.empty();
    for (const auto& kind : kinds) {
      const auto answer = features.permissions.answer(features.config->origin, kind);
      if (answer && !*answer) {
        webkit_permission_request_deny(request);
        return;
      }
      if (!answer) all_allowed = false;
    }
    if (all_allowed) webkit_permission_request_allow(request);
    else ask(features, view, request, features.config->origin, std::move(kinds));
    return;
  }
  // WebKit asks only on a user gesture, even for the origin granted up front, and a request
  // carries no origin of its own: it is judged by the page the view shows.
  if (WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request) && is_service_uri(features, uri)) {
    webkit_permission_request_allow(request);
    return;
  }
  util::log(util::LogLevel::Info, fmt::format("denied a {} from {}", G_OBJECT_TYPE_NAME(request), uri ? uri : "a page"));
  webkit_permission_request_deny(request);
}

}  // namespace

bool decide_permission(Features& features, WebKitWebView* view, WebKitPermissionRequest* request) {
  // A request left undecided by a failure is denied by WebKit when it is let go.
  (void)util::guarded("permission request", [&] { decide(features, view, request); });
  return true;
}

}  // namespace tovra::native
