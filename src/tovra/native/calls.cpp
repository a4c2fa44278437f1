// Calls on the service's page. Where WebKitGTK was built with WebRTC, turning it on is all a
// call needs. Where it was not, `RTCPeerConnection` is missing and a call would fail with
// nothing shown; the stand-in of service_calls.js then reports the call through its relay, and
// the person is told once per run, in a dialog of the client's own, why calls cannot work here.
#include <fmt/format.h>

#include "kestu/runtime/log.hpp"
#include "kestu/util/log.hpp"
#include "kestu/util/task/boundary.hpp"
#include "tovra/native/features.hpp"
#include "tovra/service/page_scripts.hpp"

namespace tovra::native {

namespace {

using kestu::runtime::log_error;
namespace util = kestu::util;

constexpr const char* kCallsWorld = "tovra-service-calls";
constexpr const char* kCallsHandler = "calls";
// The DOM event by which the page's stand-in reaches the relay in the other world.
constexpr const char* kCallStarted = "tovra-call-without-webrtc";
constexpr const char* kNoticeTitle = "Calls are not available";

void tell_calls_unavailable(Features& features, WebKitWebView* view) {
  if (!is_service_uri(features, webkit_web_view_get_uri(view))) return;
  if (features.told_calls_unavailable) {
    util::log_debug("the chat page started another call without WebRTC; the person was told already");
    return;
  }
  features.told_calls_unavailable = true;
  util::log(util::LogLevel::Info, "the chat page started a call, but this WebKitGTK has no WebRTC: telling the person");
  GtkWindow* parent = features.host->window(window_of(features, view));
  GtkWidget* dialog = gtk_message_dialog_new(parent, GTK_DIALOG_DESTROY_WITH_PARENT, GTK_MESSAGE_INFO,
                                             GTK_BUTTONS_CLOSE, "%s", kNoticeTitle);
  gtk_window_set_title(GTK_WINDOW(dialog), kNoticeTitle);
  gtk_message_dialog_format_secondary_text(
      GTK_MESSAGE_DIALOG(dialog),
      "Calls need a WebKitGTK built with WebRTC. The WebKitGTK on this system was built without it, so "
      "Tovra cannot start or join calls; chatting works as before.");
  g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog* d, int, gpointer) noexcept {
                     gtk_widget_destroy(GTK_WIDGET(d));
                   }),
                   nullptr);
  // Shown without running a loop of its own; the page goes on meanwhile.
  gtk_widget_show(dialog);
}

void on_call_message(WebKitUserContentManager*, JSCValue*, gpointer data) noexcept {
  const auto& target = *static_cast<const ViewTarget*>(data);
  (void)util::guarded("a call without WebRTC", [&] { tell_calls_unavailable(*target.features, target.view); });
}

}  // namespace

void connect_calls(Features& features, WebKitWebView* view) {
  webkit_settings_set_enable_webrtc(webkit_web_view_get_settings(view), TRUE);
  auto stand_in = service::render_calls_script(features.config->origin, kCallStarted);
  auto relay = service::render_calls_relay_script(features.config->origin, kCallStarted, kCallsHandler);
  if (!stand_in || !relay) {
    log_error(fmt::format("calls without WebRTC stay unexplained: {}", stand_in ? relay.error() : stand_in.error()));
    return;
  }
  WebKitUserContentManager* ucm = webkit_web_view_get_user_content_manager(view);
  connect_view_message(ucm, fmt::format("script-message-received::{}", kCallsHandler), G_CALLBACK(on_call_message),
                       features, view);
  if (!webkit_user_content_manager_register_script_message_handler_in_world(ucm, kCallsHandler, kCallsWorld)) {
    log_error("calls without WebRTC stay unexplained: the message handler is taken");
    return;
  }
  kestu::runtime::add_user_script(view, *relay, {.all_frames = false, .world = kCallsWorld});
  kestu::runtime::add_user_script(view, *stand_in, {.all_frames = false, .world = {}});
}

}  // namespace tovra::native
