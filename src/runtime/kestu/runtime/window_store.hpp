#pragma once
// The main thread's store of native windows. Only the main thread touches it.
#include <gtk/gtk.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "kestu/desktop/messages.hpp"
#include "kestu/util/glib.hpp"

namespace kestu::runtime {

struct WebviewWrapper;  // the web-view layer

struct WindowWrapper {
  std::string label;
  // Empty once the native window has been destroyed but the entry is not yet removed.
  util::GObjectPtr<GtkWindow> inner;
  // The window's default vertical box, into which the web view and a menu bar are packed.
  util::GObjectPtr<GtkBox> vbox;
  std::vector<std::shared_ptr<WebviewWrapper>> webviews;

  struct Listeners {
    std::mutex mutex;
    std::map<WindowEventId, WindowEventListener> map;
  };
  std::shared_ptr<Listeners> listeners = std::make_shared<Listeners>();

  // Window state that GTK does not keep for us.
  bool closable = true;
  bool enabled = true;
  bool always_on_top = false;
  bool focusable = true;
  std::optional<Theme> theme;
};

using WindowsStore = std::map<WindowId, std::shared_ptr<WindowWrapper>>;

// Monitors as the runtime reports them (work area in physical pixels).
[[nodiscard]] Monitor monitor_record(GdkMonitor* monitor);
[[nodiscard]] std::optional<Monitor> primary_monitor(GdkDisplay* display);
[[nodiscard]] std::vector<Monitor> available_monitors(GdkDisplay* display);
[[nodiscard]] std::optional<Monitor> monitor_from_point(GdkDisplay* display, double x, double y);
[[nodiscard]] std::optional<Monitor> current_monitor(GtkWindow* window);

// Executes one window request on the main thread per the window table. Close, Destroy and
// AddEventListener never arrive here (the event loop handles them itself).
void execute_window_request(WindowWrapper& window, WindowMessage request);

}  // namespace kestu::runtime
