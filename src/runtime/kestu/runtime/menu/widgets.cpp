/*
 * Turns a menu model into GTK menu items and carries clicks back. fill_menu_shell walks the model,
 * widget_for makes the widget of one item, and connect ties its signals to a closure holding the
 * item, the callback and the window. A click then either runs a predefined action on the window or
 * its focused web view, or reports the item's id to the callback, while a toggle is written into
 * the model. The callbacks run inside a guard, because no exception may pass through GTK's signal
 * code.
 */
#include "kestu/runtime/menu/widgets.hpp"

#include <webkit2/webkit2.h>

#include <string>
#include <vector>

#include "kestu/image/icon.hpp"
#include "kestu/menu/predefined.hpp"
#include "kestu/util/glib.hpp"
#include "kestu/util/task/boundary.hpp"

namespace kestu::runtime {

namespace {

using menu::Item;
using menu::Kind;
using menu::Predefined;

// The data of one signal connection. Its shared references keep the item and the callback alive
// while the handler is connected, even if the model has let the item go.
struct ItemClosure {
  std::shared_ptr<Item> item;
  std::shared_ptr<menu::Activate> activate;
  GtkWindow* window;  // not owned: the widgets die with it
};

// GLib calls this when the handler is disconnected or its widget is finalised, so a closure is
// freed once.
void free_closure(gpointer data, GClosure*) { delete static_cast<ItemClosure*>(data); }

// GDK's key names: letters lower-case, named keys capitalised ("Delete", "F5").
guint keyval_of(const std::string& key) {
  std::string name;
  if (key.size() == 1) {
    name = std::string(1, static_cast<char>(g_ascii_tolower(key[0])));
  } else {
    // "DELETE" becomes "Delete" and "f5" becomes "F5".
    name = key.substr(0, 1);
    for (std::size_t i = 1; i < key.size(); ++i) name += static_cast<char>(g_ascii_tolower(key[i]));
  }
  return gdk_keyval_from_name(name.c_str());
}

// Control with Shift gives GDK_CONTROL_MASK | GDK_SHIFT_MASK; Alt is GDK's MOD1. Other bits are
// ignored.
GdkModifierType modifiers_of(std::uint8_t mods) {
  int out = 0;
  if (mods & menu::kAlt) out |= GDK_MOD1_MASK;
  if (mods & menu::kControl) out |= GDK_CONTROL_MASK;
  if (mods & menu::kShift) out |= GDK_SHIFT_MASK;
  if (mods & menu::kSuper) out |= GDK_SUPER_MASK;
  return static_cast<GdkModifierType>(out);
}

void add_keys(GtkWidget* widget, const Item& item, GtkAccelGroup* keys) {
  auto accel = item.accelerator();
  if (!accel || !keys) return;
  const guint keyval = keyval_of(accel->key);
  // GDK answers VoidSymbol for a name it does not know; the item then stays clickable but has no
  // shortcut.
  if (keyval == GDK_KEY_VoidSymbol || keyval == 0) return;
  // The shortcut emits "activate", so it takes the same path as a click.
  gtk_widget_add_accelerator(widget, "activate", keys, keyval, modifiers_of(accel->modifiers), GTK_ACCEL_VISIBLE);
}

// Climbs from the focused widget through its parents, since the focus may sit on something inside
// the view. A null window, or one without focus, gives null, and edit then does nothing.
WebKitWebView* focused_web_view(GtkWindow* window) {
  GtkWidget* focus = window ? gtk_window_get_focus(window) : nullptr;
  for (GtkWidget* w = focus; w; w = gtk_widget_get_parent(w))
    if (WEBKIT_IS_WEB_VIEW(w)) return WEBKIT_WEB_VIEW(w);
  return nullptr;
}

void edit(GtkWindow* window, const char* command) {
  if (auto* view = focused_web_view(window)) webkit_web_view_execute_editing_command(view, command);
}

void show_about(GtkWindow* window, const menu::AboutMetadata& about) {
  GtkWidget* dialog = gtk_about_dialog_new();
  auto* d = GTK_ABOUT_DIALOG(dialog);
  if (about.name) gtk_about_dialog_set_program_name(d, about.name->c_str());
  if (about.version) gtk_about_dialog_set_version(d, about.version->c_str());
  if (about.comments) gtk_about_dialog_set_comments(d, about.comments->c_str());
  if (about.copyright) gtk_about_dialog_set_copyright(d, about.copyright->c_str());
  if (about.license) gtk_about_dialog_set_license(d, about.license->c_str());
  if (about.website) gtk_about_dialog_set_website(d, about.website->c_str());
  if (about.website_label) gtk_about_dialog_set_website_label(d, about.website_label->c_str());
  if (about.authors) {
    // GTK wants an array that ends in null. The pointers borrow from about.authors, which outlives
    // the call.
    std::vector<const char*> names;
    for (const auto& a : *about.authors) names.push_back(a.c_str());
    names.push_back(nullptr);
    gtk_about_dialog_set_authors(d, names.data());
  }
  if (about.icon && check_icon(about.icon->rgba().size(), about.icon->width(), about.icon->height())) {
    // g_bytes_new copies the pixels, so the dialog does not depend on `about`, which is gone while
    // the dialog still shows.
    const auto bytes = util::GBytesPtr::adopt(g_bytes_new(about.icon->rgba().data(), about.icon->rgba().size()));
    // Four channels of 8 bits: a 32 by 32 icon has rows of 128 bytes and 4096 bytes in all.
    const auto pixbuf = util::GObjectPtr<GdkPixbuf>::adopt(gdk_pixbuf_new_from_bytes(
        bytes.get(), GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(about.icon->width()),
        static_cast<int>(about.icon->height()), static_cast<int>(about.icon->width() * 4)));
    gtk_about_dialog_set_logo(d, pixbuf.get());
  }
  if (window) gtk_window_set_transient_for(GTK_WINDOW(dialog), window);
  // Nothing waits for the dialog; it destroys itself on its first response.
  g_signal_connect(dialog, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
  gtk_widget_show_all(dialog);
}

// Quitting is a close request to each visible top-level window, which may still refuse.
// gtk_window_close only queues the request, so no window disappears while the list is walked.
void close_all_windows() {
  const util::GListPtr all(gtk_window_list_toplevels());
  for (GList* l = all.get(); l; l = l->next)
    if (gtk_widget_get_visible(GTK_WIDGET(l->data))) gtk_window_close(GTK_WINDOW(l->data));
}

void run_predefined(const Item& item, GtkWindow* window) {
  switch (item.predefined()) {
    case Predefined::Copy: return edit(window, WEBKIT_EDITING_COMMAND_COPY);
    case Predefined::Cut: return edit(window, WEBKIT_EDITING_COMMAND_CUT);
    case Predefined::Paste: return edit(window, WEBKIT_EDITING_COMMAND_PASTE);
    case Predefined::SelectAll: return edit(window, WEBKIT_EDITING_COMMAND_SELECT_ALL);
    case Predefined::Undo: return edit(window, WEBKIT_EDITING_COMMAND_UNDO);
    case Predefined::Redo: return edit(window, WEBKIT_EDITING_COMMAND_REDO);
    // Closing asks first, as the title bar's button does, so a page may still refuse.
    case Predefined::CloseWindow:
      if (window) gtk_window_close(window);
      return;
    case Predefined::Minimize:
      if (window) gtk_window_iconify(window);
      return;
    case Predefined::Maximize:
      if (!window) return;
      if (gtk_window_is_maximized(window)) gtk_window_unmaximize(window);
      else gtk_window_maximize(window);
      return;
    case Predefined::Fullscreen: {
      if (!window) return;
      // A window not yet realised has no GdkWindow and so no state to read; it counts as not
      // fullscreen.
      GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
      if (gdk && (gdk_window_get_state(gdk) & GDK_WINDOW_STATE_FULLSCREEN)) gtk_window_unfullscreen(window);
      else gtk_window_fullscreen(window);
      return;
    }
    case Predefined::Quit: return close_all_windows();
    case Predefined::About: return show_about(window, item.about().value_or(menu::AboutMetadata{}));
    default: return;  // nothing on this desktop
  }
}

void on_activate(GtkMenuItem*, gpointer data) {
  auto* c = static_cast<ItemClosure*>(data);
  (void)util::guarded("menu item", [&] {
    // Predefined items are handled here and their ids are not reported to the application.
    if (c->item->kind() == Kind::Predefined) return run_predefined(*c->item, c->window);
    if (c->item->kind() == Kind::Submenu) return;
    // An empty callback means the click is dropped.
    if (c->activate && *c->activate) (*c->activate)(c->item->id());
  });
}

void on_toggled(GtkCheckMenuItem* widget, gpointer data) {
  (void)util::guarded("check menu item", [&] {
    // Kept in the model because a rebuilt bar takes its tick from item->checked().
    static_cast<ItemClosure*>(data)->item->set_checked(gtk_check_menu_item_get_active(widget) != FALSE);
  });
}

void connect(GtkWidget* widget, const char* signal, GCallback callback, const std::shared_ptr<Item>& item,
             const std::shared_ptr<menu::Activate>& activate, GtkWindow* window) {
  // GLib owns the closure from here. Each connection gets its own, so a check item, with two
  // signals, has two.
  g_signal_connect_data(widget, signal, callback, new ItemClosure{item, activate, window}, free_closure,
                        static_cast<GConnectFlags>(0));
}

// Null tells labelled_item to fall back to a plain text label.
GtkWidget* image_of(const menu::Icon& icon) {
  const auto* image = std::get_if<std::shared_ptr<const Image>>(&icon);
  // Named desktop icons have no counterpart in this desktop's themes.
  if (!image || !*image) return nullptr;
  const auto& img = **image;
  // The rule of window icons: GDK is handed only pixels that fill a size it can address.
  if (!check_icon(img.rgba().size(), img.width(), img.height())) return nullptr;
  const auto bytes = util::GBytesPtr::adopt(g_bytes_new(img.rgba().data(), img.rgba().size()));
  const auto pixbuf = util::GObjectPtr<GdkPixbuf>::adopt(
      gdk_pixbuf_new_from_bytes(bytes.get(), GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(img.width()),
                                static_cast<int>(img.height()), static_cast<int>(img.width() * 4)));
  // The scaled copy is a new pixbuf and the image widget takes its own reference to it, so the
  // three local owners can let go on return.
  const auto scaled = util::GObjectPtr<GdkPixbuf>::adopt(gdk_pixbuf_scale_simple(pixbuf.get(), 16, 16, GDK_INTERP_BILINEAR));
  return gtk_image_new_from_pixbuf(scaled.get());
}

GtkWidget* labelled_item(const Item& item, GtkWidget* widget) {
  if (auto icon = item.icon()) {
    if (GtkWidget* image = image_of(*icon)) {
      GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
      gtk_box_pack_start(GTK_BOX(box), image, FALSE, FALSE, 0);
      GtkWidget* label = gtk_accel_label_new(item.text().c_str());
      // Underscores are shown as they are: "save_as" does not become "saveas" with a mnemonic on
      // the a.
      gtk_label_set_use_underline(GTK_LABEL(label), FALSE);
      gtk_label_set_xalign(GTK_LABEL(label), 0);
      // This label replaces the item's built-in one, so it must be told whose shortcut to display.
      gtk_accel_label_set_accel_widget(GTK_ACCEL_LABEL(label), widget);
      gtk_box_pack_start(GTK_BOX(box), label, TRUE, TRUE, 0);
      gtk_container_add(GTK_CONTAINER(widget), box);
      return widget;
    }
  }
  gtk_menu_item_set_label(GTK_MENU_ITEM(widget), item.text().c_str());
  return widget;
}

// The widget of one object; for a submenu, its menu is left empty in `submenu` for the caller
// to fill, so that no level of a menu is built from inside the level above.
GtkWidget* widget_for(const std::shared_ptr<Item>& item, GtkWindow* window,
                      const std::shared_ptr<menu::Activate>& activate, GtkAccelGroup* keys, GtkMenuShell** submenu) {
  GtkWidget* widget = nullptr;
  switch (item->kind()) {
    // A whole menu has no item widget of its own; the caller skips a null.
    case Kind::Menu: return nullptr;
    case Kind::Predefined:
      // A separator leaves early, without a name, a shortcut or a handler.
      if (item->predefined() == Predefined::Separator) return gtk_separator_menu_item_new();
      widget = labelled_item(*item, gtk_menu_item_new());
      break;
    case Kind::Check:
      widget = labelled_item(*item, gtk_check_menu_item_new());
      // Set before "toggled" is connected, so the initial state is not reported back as a change
      // by the user.
      gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(widget), item->checked());
      connect(widget, "toggled", G_CALLBACK(on_toggled), item, activate, window);
      break;
    case Kind::Submenu: {
      widget = labelled_item(*item, gtk_menu_item_new());
      GtkWidget* sub = gtk_menu_new();
      if (keys) gtk_menu_set_accel_group(GTK_MENU(sub), keys);
      gtk_menu_item_set_submenu(GTK_MENU_ITEM(widget), sub);
      *submenu = GTK_MENU_SHELL(sub);
      break;
    }
    case Kind::MenuItem:
    case Kind::Icon: widget = labelled_item(*item, gtk_menu_item_new()); break;
  }
  // Predefined items stay sensitive whatever enabled() says.
  gtk_widget_set_sensitive(widget, item->kind() == Kind::Predefined || item->enabled());
  // Tests and accessibility tools find items by their model id.
  gtk_widget_set_name(widget, item->id().c_str());
  add_keys(widget, *item, keys);
  // Activating a submenu's item only opens it, so there is nothing to report.
  if (item->kind() != Kind::Submenu) connect(widget, "activate", G_CALLBACK(on_activate), item, activate, window);
  return widget;
}

}  // namespace

void fill_menu_shell(GtkMenuShell* shell, const menu::Item& model, GtkWindow* window,
                     const std::shared_ptr<menu::Activate>& activate, GtkAccelGroup* keys) {
  // One entry per level being filled: the model bounds the depth, but the walk needs no stack
  // frame per level all the same.
  struct Level {
    GtkMenuShell* shell;
    std::vector<std::shared_ptr<Item>> children;
    std::size_t next = 0;
  };
  std::vector<Level> levels;
  // Items without children of their own add no level. The child list is a snapshot, so the walk
  // does not follow later changes to the model.
  auto enter = [&](GtkMenuShell* into, const Item& container) {
    if (auto children = container.items()) levels.push_back({into, std::move(*children)});
  };
  enter(shell, model);
  // Depth first, in model order: for File (Open, Recent (a)) and Quit, the widgets are made as
  // File, Open, Recent, a, Quit. A finished level is popped, and its parent goes on at its own
  // `next`.
  while (!levels.empty()) {
    Level& level = levels.back();
    if (level.next == level.children.size()) {
      levels.pop_back();
      continue;
    }
    // Copied out, so the child stays valid when `levels` grows below.
    const std::shared_ptr<Item> child = level.children[level.next++];
    GtkMenuShell* submenu = nullptr;
    GtkWidget* widget = widget_for(child, window, activate, keys, &submenu);
    if (!widget) continue;
    // Must come before enter(), which may reallocate `levels` and leave the reference `level`
    // dangling.
    gtk_menu_shell_append(level.shell, widget);
    if (submenu) enter(submenu, *child);
  }
}

}  // namespace kestu::runtime
