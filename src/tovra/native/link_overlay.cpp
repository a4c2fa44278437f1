// A hovered link's address in a small label at the bottom left of the window, as browsers
// show it. The label lies in an overlay around the window's content, so it covers the page
// without taking its room or its pointer.
#include <fmt/format.h>

#include "kestu/util/log.hpp"
#include "tovra/native/features.hpp"

namespace tovra::native {

namespace {

constexpr const char* kOverlayLabelKey = "tovra-link-overlay";

constexpr const char* kOverlayStyle =
    "label.tovra-link-overlay { background-color: rgba(32, 32, 32, 0.92); color: #eeeeee;"
    " padding: 2px 8px; border-top-right-radius: 4px; font-size: smaller; }";

void on_mouse_target(WebKitWebView* view, WebKitHitTestResult* hit, guint /*modifiers*/, gpointer /*data*/) noexcept {
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
  auto* label = top ? static_cast<GtkLabel*>(g_object_get_data(G_OBJECT(top), kOverlayLabelKey)) : nullptr;
  if (!label) return;
  const char* uri = webkit_hit_test_result_context_is_link(hit) ? webkit_hit_test_result_get_link_uri(hit) : nullptr;
  if (uri && *uri) {
    gtk_label_set_text(label, uri);
    gtk_widget_show(GTK_WIDGET(label));
  } else {
    gtk_widget_hide(GTK_WIDGET(label));
  }
  if (kestu::util::log_enabled(kestu::util::LogLevel::Debug))
    kestu::util::log_debug(fmt::format("link overlay: {}", uri && *uri ? uri : "(hidden)"));
}

}  // namespace

void add_link_overlay(GtkWindow* window) {
  GtkWidget* content = gtk_bin_get_child(GTK_BIN(window));
  if (!content) return;
  GtkWidget* overlay = gtk_overlay_new();
  g_object_ref(content);
  gtk_container_remove(GTK_CONTAINER(window), content);
  gtk_container_add(GTK_CONTAINER(overlay), content);
  g_object_unref(content);

  GtkWidget* label = gtk_label_new(nullptr);
  gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_MIDDLE);
  gtk_label_set_max_width_chars(GTK_LABEL(label), 100);
  gtk_widget_set_halign(label, GTK_ALIGN_START);
  gtk_widget_set_valign(label, GTK_ALIGN_END);
  gtk_widget_set_no_show_all(label, TRUE);
  GtkStyleContext* style = gtk_widget_get_style_context(label);
  gtk_style_context_add_class(style, "tovra-link-overlay");
  GtkCssProvider* css = gtk_css_provider_new();
  gtk_css_provider_load_from_data(css, kOverlayStyle, -1, nullptr);
  gtk_style_context_add_provider(style, GTK_STYLE_PROVIDER(css), GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(css);
  gtk_overlay_add_overlay(GTK_OVERLAY(overlay), label);
  gtk_overlay_set_overlay_pass_through(GTK_OVERLAY(overlay), label, TRUE);
  // The window owns the label through the overlay; the pointer is only a way to find it.
  g_object_set_data(G_OBJECT(window), kOverlayLabelKey, label);
  g_object_set_data(G_OBJECT(window), kOverlayKey, overlay);

  gtk_container_add(GTK_CONTAINER(window), overlay);
  gtk_widget_show(overlay);
}

void connect_link_overlay(WebKitWebView* view) {
  g_signal_connect(view, "mouse-target-changed", G_CALLBACK(on_mouse_target), nullptr);
}

}  // namespace tovra::native
