#include "kestu/runtime/window/activation.hpp"

#include <string>

#include <gdk/gdkwayland.h>
// After every header of ours: the X11 macros would break their enumerations.
#include <gdk/gdkx.h>

namespace kestu::runtime {

void present_window(GtkWindow* window, std::string_view activation_token) {
  if (!activation_token.empty()) {
    const std::string token(activation_token);
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
    if (GDK_IS_WAYLAND_DISPLAY(display)) {
      // GDK hands the display's startup id to the compositor at the window's next focus
      // request, in place of a token of its own, which without a recent input serial the
      // compositor would refuse.
      gdk_wayland_display_set_startup_notification_id(display, token.c_str());
    } else if (GDK_IS_X11_DISPLAY(display)) {
      // Sets the window's user time from the id and ends the launcher's startup notification;
      // an id that carries only a time presents the window with it.
      gtk_window_set_startup_id(window, token.c_str());
    }
  }
  // Shown first, so that the present below asks for the focus with the token rather than
  // only showing the window.
  if (!gtk_widget_get_visible(GTK_WIDGET(window))) gtk_widget_show(GTK_WIDGET(window));
  gtk_window_present(window);
}

}  // namespace kestu::runtime
