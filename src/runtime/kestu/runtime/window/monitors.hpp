#pragma once
// The GDK side of monitor lookups, shared by the monitor records and window centring.
#include <gtk/gtk.h>

namespace kestu::runtime {

// The monitor that holds the window; before the window has a native surface, the primary
// monitor (or the first one). Null only on a display without monitors.
[[nodiscard]] GdkMonitor* native_monitor_of(GtkWindow* window);

}  // namespace kestu::runtime
