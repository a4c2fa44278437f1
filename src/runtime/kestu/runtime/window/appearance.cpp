/*
 * Gives a native window its icon and its background colour. The icon goes to GTK as a pixbuf and
 * leaves nothing to keep track of, while the background is a CSS provider that stays in the
 * window's extras, so that the next call can find it and take it off again.
 */
#include <fmt/format.h>

#include "kestu/image/icon.hpp"
#include "kestu/runtime/log.hpp"
#include "kestu/runtime/window/extras.hpp"
#include "kestu/runtime/window/appearance.hpp"
#include "kestu/util/glib.hpp"

namespace kestu::runtime {

void set_window_icon(GtkWindow* window, const Icon& icon) {
  if (auto checked = check_icon(icon); !checked) return log_error(fmt::format("invalid icon: {}", checked.error()));
  // g_bytes_new copies the pixels and the pixbuf holds the bytes, so the icon may go away after
  // this call. Rows are packed at four bytes a pixel: 32 pixels wide makes a stride of 128.
  const auto bytes = util::GBytesPtr::adopt(g_bytes_new(icon.rgba.data(), icon.rgba.size()));
  const auto pixbuf = util::GObjectPtr<GdkPixbuf>::adopt(
      gdk_pixbuf_new_from_bytes(bytes.get(), GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(icon.width),
                                static_cast<int>(icon.height), static_cast<int>(icon.width * 4)));
  gtk_window_set_icon(window, pixbuf.get());
}

void set_background_color(GtkWindow* window, const std::optional<Color>& color) {
  auto& extras = window_extras(window);
  GtkStyleContext* style = gtk_widget_get_style_context(GTK_WIDGET(window));
  // Taken off first, as providers add up on a style context and the old colour would otherwise
  // survive a clearing.
  if (extras.background) {
    gtk_style_context_remove_provider(style, GTK_STYLE_PROVIDER(extras.background.get()));
    extras.background.reset();
  }
  if (!color) return;
  // The window's own node only: a style-context provider does not reach the children, so
  // the web view keeps its own background.
  const std::string css = fmt::format("window {{ background-color: rgba({}, {}, {}, {:.4f}); }}", color->r, color->g,
                                      color->b, color->a / 255.0);
  // The CSS above needs alpha as a fraction: 128 becomes 0.5020.
  auto provider = util::GObjectPtr<GtkCssProvider>::adopt(gtk_css_provider_new());
  util::GErrorPtr error;
  if (!gtk_css_provider_load_from_data(provider.get(), css.c_str(), -1, error.out())) {
    log_error(fmt::format("failed to set window background color: {}", util::message_of(error, "unknown error")));
    return;
  }
  gtk_style_context_add_provider(style, GTK_STYLE_PROVIDER(provider.get()), GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  // Remembered only once it is in use; after a failed load the window has no background of ours.
  extras.background = std::move(provider);
}

}  // namespace kestu::runtime
