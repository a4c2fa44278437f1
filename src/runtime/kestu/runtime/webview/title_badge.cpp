// The service page's unread marker in its document title, shown on the launcher entry: the
// window's own title is the application's and stays so.
#include "kestu/service/title_badge.hpp"
#include "kestu/runtime/desktop_runtime.hpp"
#include "kestu/runtime/webview/service_features.hpp"
#include "kestu/runtime/window/launcher.hpp"
#include "kestu/runtime/window_store.hpp"
#include "kestu/util/task/boundary.hpp"

namespace kestu::runtime {

namespace {

// The chat page in the main window alone speaks for the service's messages: a pop-up's title
// (a sign-in, an attachment) says nothing about them.
bool owns_badge(const WebviewState& state, const ServiceFeatures& features) {
  auto it = state.runtime->windows().find(state.window_id);
  return it != state.runtime->windows().end() && it->second->label == features.config->main_window;
}

void on_title(WebKitWebView* view, GParamSpec*, gpointer data) noexcept {
  auto* state = static_cast<WebviewState*>(data);
  ServiceFeatures* features = state->runtime->service();
  if (!features || features->config->desktop_entry.empty()) return;
  (void)util::guarded("the unread badge", [&] {
    if (!owns_badge(*state, *features)) return;
    // Another site's title says nothing about the service's messages.
    const char* title = is_service_uri(*features, webkit_web_view_get_uri(view)) ? webkit_web_view_get_title(view) : nullptr;
    const auto badge = service::title_badge(title ? title : "");
    if (badge.kind == service::TitleBadge::Kind::None && !features->badge_shown) return;
    features->badge_shown = badge.kind != service::TitleBadge::Kind::None;
    std::optional<std::int64_t> count;
    if (badge.kind == service::TitleBadge::Kind::Count) count = badge.count;
    const bool urgent = badge.kind == service::TitleBadge::Kind::Urgent;
    set_unread_badge(count, urgent, features->config->desktop_entry);
    if (features->config->unread_changed) features->config->unread_changed(count, urgent);
  });
}

}  // namespace

void connect_title_badge(WebKitWebView* view, WebviewState& state) {
  g_signal_connect(view, "notify::title", G_CALLBACK(on_title), &state);
  // Leaving the service page takes its marker along.
  g_signal_connect(view, "notify::uri", G_CALLBACK(on_title), &state);
}

}  // namespace kestu::runtime
