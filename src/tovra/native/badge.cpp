// The service page's unread marker in its document title, shown on the launcher entry: the
// window's own title is the application's and stays so.
#include <gdk/gdkwayland.h>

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

void set_needs_attention(Features& features, GtkWindow* window, bool wanted) {
  gtk_window_set_urgency_hint(window, wanted);
  if (features.config->desktop_entry.empty() || features.needs_attention == wanted) return;
  // Only where the hint reaches no one: on X11 the window manager and panels show the hint.
  if (!GDK_IS_WAYLAND_DISPLAY(gtk_widget_get_display(GTK_WIDGET(window)))) return;
  features.needs_attention = wanted;
  kestu::runtime::set_launcher_urgent(wanted || features.unread_urgent, features.config->desktop_entry);
}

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
    features.unread_urgent = urgent;
    // A notification's call for attention stays until the window has the focus.
    kestu::runtime::set_unread_badge(count, urgent || features.needs_attention, features.config->desktop_entry);
    if (features.config->unread_changed) features.config->unread_changed(count, urgent);
  });
}

}  // namespace tovra::native
