#pragma once
// Installs the GTK side of menus: window menu bars and context menus, kept in step with the
// model. Called once when the runtime starts, on the main thread.
namespace kestu::runtime {

// Sets the menu model's presenter and change hook to the GTK ones.
void install_menu_presenter();

}  // namespace kestu::runtime
