// Kept apart because the X11 headers define macros (None, Status, Bool...) that must not
// leak into the rest of the runtime.
#include "kestu/runtime/window/handle.hpp"

// After every header of ours: the X11 macros would break their enumerations.
#include <gdk/gdkx.h>

namespace kestu::runtime {

Result<std::uint64_t> raw_window_handle(GtkWindow* window) {
  GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(window));
  if (!native || !GDK_IS_X11_WINDOW(native)) return fail(ErrorKind::FailedToSendMessage);
  return static_cast<std::uint64_t>(gdk_x11_window_get_xid(native));
}

}  // namespace kestu::runtime
