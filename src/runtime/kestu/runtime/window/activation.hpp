#pragma once
// Bringing a window forward with the activation token a launcher, a second start or a
// notification server handed over: the compositor or window manager decides by it whether the
// request comes from the person, and refuses focus to one without.
#include <gtk/gtk.h>

#include <string_view>

namespace kestu::runtime {

// Shows the window and asks for the focus. `activation_token` (empty: none) is, on Wayland,
// an xdg-activation token, and on X11 a startup-notification id, whose "_TIME<n>" part is the
// time of the person's action and whose launch this then completes.
void present_window(GtkWindow* window, std::string_view activation_token);

}  // namespace kestu::runtime
