#include "kestu/runtime/window/activation.hpp"

#include <string>

#include <gdk/gdkwayland.h>
// After every header of ours: the X11 macros would break their enumerations.
#include <gdk/gdkx.h>

namespace kestu::runtime {

void present_window(GtkWindow* window, std::string_view activation_token) {
  const std::string token(activation_token);
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
  const bool x11 = GDK_IS_X11_DISPLAY(display);
  // The display's startup id, as GtkApplication sets it for a remote activation. On Wayland
  // GDK hands it to the compositor at the window's next focus request, in place of a token of
  // its own, which without a recent input serial the compositor would refuse. On X11 its
  // "_TIME<n>" part becomes the display's user time, which the focus request below carries.
  if (!token.empty() && GDK_IS_WAYLAND_DISPLAY(display))
    gdk_wayland_display_set_startup_notification_id(display, token.c_str());
  else if (!token.empty() && x11)
    gdk_x11_display_set_startup_notification_id(display, token.c_str());
  // Shown first, so that the present below asks for the focus rather than only showing it.
  if (!gtk_widget_get_visible(GTK_WIDGET(window))) gtk_widget_show(GTK_WIDGET(window));
  gtk_window_present(window);
  // The launcher's busy cursor for this start ends here.
  if (!token.empty() && x11) gdk_display_notify_startup_complete(display, token.c_str());
}

}  // namespace kestu::runtime
