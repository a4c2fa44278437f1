// How the client's windows look before their page paints: the Tovra mark as their icon, from
// 16 to 256 pixels, and the start page's background instead of the theme's grey.
#include <fmt/format.h>

#include "kestu/runtime/log.hpp"
#include "kestu/util/glib.hpp"
#include "tovra/native/features.hpp"

namespace tovra::native {

namespace {

using kestu::runtime::log_error;
namespace util = kestu::util;

// An installed client finds its icon in the icon theme (the package puts it into hicolor);
// one run from its build tree does not, unless a package of it is installed as well, whose
// icon is then the same mark.
bool theme_has_icon(GtkWindow* window, const std::string& name) {
  if (name.empty()) return false;
  GtkIconTheme* theme = gtk_icon_theme_get_for_screen(gtk_widget_get_screen(GTK_WIDGET(window)));
  return gtk_icon_theme_has_icon(theme, name.c_str());
}

GObjectPtr<GdkPixbuf> decode(std::span<const std::uint8_t> png) {
  const auto bytes = util::GBytesPtr::adopt(g_bytes_new_static(png.data(), png.size()));
  const auto stream = GObjectPtr<GInputStream>::adopt(g_memory_input_stream_new_from_bytes(bytes.get()));
  util::GErrorPtr error;
  auto pixbuf = GObjectPtr<GdkPixbuf>::adopt(gdk_pixbuf_new_from_stream(stream.get(), nullptr, error.out()));
  if (!pixbuf) log_error(fmt::format("the window icon cannot be read: {}", util::message_of(error, "unknown error")));
  return pixbuf;
}

// The program's own renderings of the mark, decoded at the first window and kept for the rest.
const std::vector<GObjectPtr<GdkPixbuf>>& rendered_icons(Features& features) {
  if (features.window_icons.empty())
    for (const auto png : features.config->icon_pngs)
      if (auto pixbuf = decode(png)) features.window_icons.push_back(std::move(pixbuf));
  return features.window_icons;
}

}  // namespace

void set_window_mark(Features& features, GtkWindow* window) {
  const std::string& name = features.config->icon_name;
  // The themed name replaces the framework's default image; the window manager then gets every
  // size the theme has.
  if (theme_has_icon(window, name)) {
    gtk_window_set_icon_name(window, name.c_str());
    return;
  }
  const auto& icons = rendered_icons(features);
  if (icons.empty()) return;  // the framework's default stays
  util::GListPtr list;
  for (const auto& icon : icons) list.reset(g_list_append(list.release(), icon.get()));
  gtk_window_set_icon_list(window, list.get());
}

void set_window_background(Features& features, GtkWindow* window) {
  const std::string& color = features.config->background;
  if (color.empty()) return;
  // Only the window's own node: a style-context provider does not reach its children. Below the
  // application's own window background (a page's setBackgroundColor), above the theme's.
  const std::string css = fmt::format("window {{ background-color: {}; }}", color);
  auto provider = GObjectPtr<GtkCssProvider>::adopt(gtk_css_provider_new());
  util::GErrorPtr error;
  if (!gtk_css_provider_load_from_data(provider.get(), css.c_str(), -1, error.out())) {
    log_error(fmt::format("the window's background {}: {}", color, util::message_of(error, "unknown error")));
    return;
  }
  gtk_style_context_add_provider(gtk_widget_get_style_context(GTK_WIDGET(window)), GTK_STYLE_PROVIDER(provider.get()),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION - 1);
}

}  // namespace tovra::native
