// The service page's unread marker in its document title, shown on the launcher entry: the
// window's own title is the application's and stays so.
#include "kestu/runtime/window/launcher.hpp"
#include "kestu/util/task/boundary.hpp"
#include "tovra/native/features.hpp"
#include "tovra/service/title_badge.hpp"

namespace tovra::native {

namespace {

// The chat page in the main window alone speaks for the service's messages: a pop-up's title
// (a sign-in, an attachment) says nothing about them.
bool owns_badge(const Features& features, WebKitWebView* view) {
  const auto facts = features.host->webview(view);
  return facts && features.host->window(facts->window) &&
         features.host->window_label(facts->window) == features.config->main_window;
}

}  // namespace

void update_title_badge(Features& features, WebKitWebView* view) {
  if (features.config->desktop_entry.empty()) return;
  (void)kestu::util::guarded("the unread badge", [&] {
    if (!owns_badge(features, view)) return;
    // Another site's title says nothing about the service's messages.
    const char* title = is_service_uri(features, webkit_web_view_get_uri(view)) ? webkit_web_view_get_title(view) : nullptr;
    const auto badge = service::title_badge(title ? title : "");
    if (badge.kind == service::TitleBadge::Kind::None && !features.badge_shown) return;
    features.badge_shown = badge.kind != service::TitleBadge::Kind::None;
    std::optional<std::int64_t> count;
    if (badge.kind == service::TitleBadge::Kind::Count) count = badge.count;
    const bool urgent = badge.kind == service::TitleBadge::Kind::Urgent;
    kestu::runtime::set_unread_badge(count, urgent,
                                     features.config->desktop_entry);
    if (features.config->unread_changed) features.config->unread_changed(count, urgent);
  });
}

}  // namespace tovra::native
