#pragma once
// GTK widgets for the menu model: one widget tree per place a model is shown, since a GTK
// widget has one parent and one model may be shown in many places at once.
#include <gtk/gtk.h>

#include <memory>

#include "kestu/menu/item.hpp"
#include "kestu/menu/presenter.hpp"

namespace kestu::runtime {

// Appends a widget for every child of `model` to `shell` (a GtkMenuBar or GtkMenu). Clicks on
// items are reported through `activate`; predefined items act on `window`. Keys are added to
// `keys` when it is given.
void fill_menu_shell(GtkMenuShell* shell, const menu::Item& model, GtkWindow* window,
                     const std::shared_ptr<menu::Activate>& activate, GtkAccelGroup* keys);

}  // namespace kestu::runtime
