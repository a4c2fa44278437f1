// Ctrl+F's find bar: a search entry over the top right of the page with the count of matches
// and buttons for the previous and the next one, WebKit's find controller underneath. Enter
// and Ctrl+G go to the next match, Shift+Enter and Ctrl+Shift+G to the previous one, Escape
// closes the bar and gives the keyboard back to the page.
#include <fmt/format.h>

#include <memory>

#include "kestu/util/log.hpp"
#include "tovra/native/features.hpp"

namespace tovra::native {

namespace {

// The key is used on two objects: on the toplevel window it holds the bar widget, on the bar
// widget it holds the FindBar.
constexpr const char* kFindBarKey = "tovra-find-bar";
// Marks a view whose find controller already reports to a label.
constexpr const char* kFindConnectedKey = "tovra-find-connected";
// Counting and searching share these options, so that the number shown agrees with the matches
// being stepped through.
constexpr guint32 kFindOptions = WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE | WEBKIT_FIND_OPTIONS_WRAP_AROUND;

constexpr const char* kFindBarStyle =
    "box.tovra-find-bar { background-color: rgba(32, 32, 32, 0.95); color: #eeeeee; padding: 4px;"
    " border-bottom-left-radius: 6px; }";

// One per window, owned by its bar widget.
struct FindBar {
  // The widgets are borrowed: entry and label are children of the bar, and this struct is deleted
  // along with the bar.
  GtkWidget* bar = nullptr;
  GtkWidget* entry = nullptr;
  GtkWidget* matches = nullptr;
  WebKitWebView* view = nullptr;  // weak: cleared when the view goes
};

// Moves the weak pointer from the old view to the new one; null only detaches. The removal has to
// come before the assignment, since it needs the old view together with the address of this very
// field. The early return keeps one view from being registered twice.
void set_view(FindBar& find, WebKitWebView* view) {
  if (find.view == view) return;
  if (find.view) g_object_remove_weak_pointer(G_OBJECT(find.view), reinterpret_cast<gpointer*>(&find.view));
  find.view = view;
  if (view) g_object_add_weak_pointer(G_OBJECT(view), reinterpret_cast<gpointer*>(&find.view));
}

void show_matches(GtkWidget* label, const std::string& text) {
  gtk_label_set_text(GTK_LABEL(label), text.c_str());
  kestu::util::log_debug(fmt::format("find bar: {}", text.empty() ? "(no search)" : text));
}

// A count of 1 gives "1 match", 5 gives "5 matches".
void on_counted(WebKitFindController* /*controller*/, guint count, gpointer label) noexcept {
  show_matches(GTK_WIDGET(label), count == 1 ? "1 match" : fmt::format("{} matches", count));
}

void on_not_found(WebKitFindController* /*controller*/, gpointer label) noexcept {
  show_matches(GTK_WIDGET(label), "No matches");
}

// Null once the view has gone, so each caller checks before using it.
WebKitFindController* controller(const FindBar& find) {
  return find.view ? webkit_web_view_get_find_controller(find.view) : nullptr;
}

// Runs both from the entry's signal and directly from open_find_bar. An empty entry ends the
// search, which also removes its highlights, and blanks the label.
void on_changed(GtkSearchEntry* entry, gpointer data) noexcept {
  auto& find = *static_cast<FindBar*>(data);
  WebKitFindController* fc = controller(find);
  if (!fc) return;
  const char* text = gtk_entry_get_text(GTK_ENTRY(entry));
  if (!text || !*text) {
    webkit_find_controller_search_finish(fc);
    show_matches(find.matches, "");
    return;
  }
  // The count only feeds the label through "counted-matches"; the search below is the one that
  // highlights and that next and previous continue. G_MAXUINT leaves both without a practical
  // limit.
  webkit_find_controller_count_matches(fc, text, kFindOptions, G_MAXUINT);
  webkit_find_controller_search(fc, text, kFindOptions, G_MAXUINT);
}

void next(FindBar& find) {
  if (auto* fc = controller(find)) webkit_find_controller_search_next(fc);
}
void previous(FindBar& find) {
  if (auto* fc = controller(find)) webkit_find_controller_search_previous(fc);
}

// The bar is hidden, not destroyed, so its text is still there when it is opened again.
void close_bar(FindBar& find) {
  if (auto* fc = controller(find)) webkit_find_controller_search_finish(fc);
  gtk_widget_hide(find.bar);
  if (find.view) gtk_widget_grab_focus(GTK_WIDGET(find.view));
  kestu::util::log_debug("find bar: closed");
}

// Only the two Enter keys are taken here. FALSE for the rest lets the entry type them or turn its
// own bindings into "next-match", "previous-match" and "stop-search".
gboolean on_entry_key(GtkWidget* /*entry*/, GdkEventKey* event, gpointer data) noexcept {
  if (event->keyval != GDK_KEY_Return && event->keyval != GDK_KEY_KP_Enter) return FALSE;
  auto& find = *static_cast<FindBar*>(data);
  if (event->state & GDK_SHIFT_MASK) previous(find);
  else next(find);
  return TRUE;
}

GtkWidget* icon_button(const char* icon, const char* tooltip, GCallback clicked, FindBar* find) {
  GtkWidget* button = gtk_button_new_from_icon_name(icon, GTK_ICON_SIZE_BUTTON);
  gtk_widget_set_tooltip_text(button, tooltip);
  gtk_button_set_relief(GTK_BUTTON(button), GTK_RELIEF_NONE);
  g_signal_connect(button, "clicked", clicked, find);
  return button;
}

// The returned pointer belongs to the bar widget once this is done; the button and entry handlers
// hold the same raw pointer, valid as long as the bar is.
FindBar* make_find_bar(GtkOverlay* overlay) {
  auto owned = std::make_unique<FindBar>();
  FindBar* find = owned.get();
  find->bar = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
  find->entry = gtk_search_entry_new();
  gtk_entry_set_placeholder_text(GTK_ENTRY(find->entry), "Find in page");
  find->matches = gtk_label_new(nullptr);
  // Room for 11 characters fits "123 matches" exactly, so the buttons stay put for counts of up to
  // three digits.
  gtk_label_set_width_chars(GTK_LABEL(find->matches), 11);
  gtk_box_pack_start(GTK_BOX(find->bar), find->entry, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(find->bar), find->matches, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(find->bar),
                     icon_button("go-up-symbolic", "Previous match",
                                 G_CALLBACK(+[](GtkButton*, gpointer d) noexcept { previous(*static_cast<FindBar*>(d)); }), find),
                     FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(find->bar),
                     icon_button("go-down-symbolic", "Next match",
                                 G_CALLBACK(+[](GtkButton*, gpointer d) noexcept { next(*static_cast<FindBar*>(d)); }), find),
                     FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(find->bar),
                     icon_button("window-close-symbolic", "Close",
                                 G_CALLBACK(+[](GtkButton*, gpointer d) noexcept { close_bar(*static_cast<FindBar*>(d)); }), find),
                     FALSE, FALSE, 0);
  // GTK holds this signal back until typing pauses briefly, so a quickly typed word does not start
  // a search for each letter.
  g_signal_connect(find->entry, "search-changed", G_CALLBACK(on_changed), find);
  g_signal_connect(find->entry, "key-press-event", G_CALLBACK(on_entry_key), find);
  g_signal_connect(find->entry, "next-match",
                   G_CALLBACK(+[](GtkSearchEntry*, gpointer d) noexcept { next(*static_cast<FindBar*>(d)); }), find);
  g_signal_connect(find->entry, "previous-match",
                   G_CALLBACK(+[](GtkSearchEntry*, gpointer d) noexcept { previous(*static_cast<FindBar*>(d)); }), find);
  g_signal_connect(find->entry, "stop-search",
                   G_CALLBACK(+[](GtkSearchEntry*, gpointer d) noexcept { close_bar(*static_cast<FindBar*>(d)); }), find);

  gtk_widget_set_halign(find->bar, GTK_ALIGN_END);
  gtk_widget_set_valign(find->bar, GTK_ALIGN_START);
  GtkStyleContext* style = gtk_widget_get_style_context(find->bar);
  gtk_style_context_add_class(style, "tovra-find-bar");
  GtkCssProvider* css = gtk_css_provider_new();
  gtk_css_provider_load_from_data(css, kFindBarStyle, -1, nullptr);
  gtk_style_context_add_provider(style, GTK_STYLE_PROVIDER(css), GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  // The style context keeps its own reference to the provider.
  g_object_unref(css);
  // The order matters: with no-show-all set first, this call would do nothing. Setting it
  // afterwards keeps a later show_all on the window from bringing back a closed bar.
  gtk_widget_show_all(find->bar);
  gtk_widget_set_no_show_all(find->bar, TRUE);
  gtk_overlay_add_overlay(overlay, find->bar);
  // Ownership passes to the bar here. Its destroy function detaches the weak pointer before the
  // delete; otherwise a view that outlives the bar would write null into freed memory when it
  // goes.
  g_object_set_data_full(G_OBJECT(find->bar), kFindBarKey, owned.release(), +[](gpointer p) {
    auto* f = static_cast<FindBar*>(p);
    set_view(*f, nullptr);
    delete f;
  });
  return find;
}

}  // namespace

// A window without the overlay has nowhere to put the bar, and the call does nothing.
void open_find_bar(WebKitWebView* view) {
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
  auto* overlay = top ? static_cast<GtkOverlay*>(g_object_get_data(G_OBJECT(top), kOverlayKey)) : nullptr;
  if (!overlay) return;
  // The first call in a window makes the bar, later ones reuse it, whichever of the window's views
  // asks.
  auto* bar = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(top), kFindBarKey));
  FindBar* find = bar ? static_cast<FindBar*>(g_object_get_data(G_OBJECT(bar), kFindBarKey)) : make_find_bar(overlay);
  // Stored without a destroy function, because the overlay holds the bar.
  if (!bar) g_object_set_data(G_OBJECT(top), kFindBarKey, find->bar);
  // Must come before on_changed below, which finds its controller through this view.
  set_view(*find, view);
  // Connected once per view: the bar can be opened many times, and each further connection would
  // update the label again for the same result.
  if (!g_object_get_data(G_OBJECT(view), kFindConnectedKey)) {
    // Through the label, so that the counts stop with the window's bar.
    WebKitFindController* fc = webkit_web_view_get_find_controller(view);
    g_signal_connect_object(fc, "counted-matches", G_CALLBACK(on_counted), find->matches, GConnectFlags{});
    g_signal_connect_object(fc, "failed-to-find-text", G_CALLBACK(on_not_found), find->matches, GConnectFlags{});
    g_object_set_data(G_OBJECT(view), kFindConnectedKey, GINT_TO_POINTER(1));
  }
  gtk_widget_show(find->bar);
  gtk_widget_grab_focus(find->entry);
  // A search already in the entry is found again in this page.
  on_changed(GTK_SEARCH_ENTRY(find->entry), find);
  kestu::util::log_debug("find bar: open");
}

}  // namespace tovra::native
