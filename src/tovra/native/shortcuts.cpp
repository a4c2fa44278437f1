// The desktop's usual keys for the window and its page: Ctrl+Q quits, Ctrl+W closes the
// window, Ctrl+R and F5 reload, Ctrl+Shift+R reloads past the cache and Ctrl+F finds. They are connected
// after the web view's own handler, which hands every key to the page first and gives it
// back (emits it again, then unhandled by the view's class handler) only when the page did
// not take it, so that a page's preventDefault keeps the key.
#include <cstdint>
#include <optional>

#include "kestu/util/task/boundary.hpp"
#include "tovra/native/features.hpp"

namespace tovra::native {

namespace {

enum class Shortcut : std::uint8_t { Quit, Close, Reload, ReloadPastCache, Find };

std::optional<Shortcut> shortcut(const GdkEventKey* event) {
  // Num Lock, Caps Lock and the like change no shortcut.
  const auto mods = event->state & (GDK_CONTROL_MASK | GDK_SHIFT_MASK | GDK_MOD1_MASK | GDK_SUPER_MASK);
  const guint key = gdk_keyval_to_lower(event->keyval);
  if (mods == 0 && key == GDK_KEY_F5) return Shortcut::Reload;
  if (mods == GDK_CONTROL_MASK) {
    if (key == GDK_KEY_q) return Shortcut::Quit;
    if (key == GDK_KEY_w) return Shortcut::Close;
    if (key == GDK_KEY_r) return Shortcut::Reload;
    if (key == GDK_KEY_f) return Shortcut::Find;
  }
  if (mods == (GDK_CONTROL_MASK | GDK_SHIFT_MASK) && key == GDK_KEY_r) return Shortcut::ReloadPastCache;
  return std::nullopt;
}

void run_shortcut(Features& features, WebKitWebView* view, Shortcut what) {
  switch (what) {
    case Shortcut::Quit:
      // Every window is asked to close as its close button would ask: a page that holds its
      // close keeps it (and the program) open.
      if (features.config->quitting) features.config->quitting();
      for (WindowId id : features.host->windows()) features.host->close_window(id);
      return;
    case Shortcut::Close:
      // The window the view is in now, found by its native window: the one the key was typed in.
      for (WindowId id : features.host->windows())
        if (GTK_WIDGET(features.host->window(id)) == gtk_widget_get_toplevel(GTK_WIDGET(view)))
          features.host->close_window(id);
      return;
    case Shortcut::Reload:
      webkit_web_view_reload(view);
      return;
    case Shortcut::ReloadPastCache:
      webkit_web_view_reload_bypass_cache(view);
      return;
    case Shortcut::Find:
      open_find_bar(view);
      return;
  }
}

gboolean on_shortcut_key(GtkWidget* widget, GdkEventKey* event, gpointer data) noexcept {
  auto what = shortcut(event);
  if (!what) return FALSE;
  (void)kestu::util::guarded("shortcut", [&] { run_shortcut(*static_cast<Features*>(data), WEBKIT_WEB_VIEW(widget), *what); });
  return TRUE;
}

}  // namespace

void connect_shortcuts(Features& features, WebKitWebView* view) {
  g_signal_connect_after(view, "key-press-event", G_CALLBACK(on_shortcut_key), &features);
}

}  // namespace tovra::native
