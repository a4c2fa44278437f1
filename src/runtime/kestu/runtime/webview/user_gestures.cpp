#include "kestu/runtime/webview/user_gestures.hpp"

#include <webkit2/webkit2.h>

#include <map>
#include <mutex>

#include "kestu/util/task/boundary.hpp"

namespace kestu::runtime {

namespace {

using Clock = std::chrono::steady_clock;

// The latest unspent press of each web view that has had one. The IPC handler that asks may
// run off the main thread, hence the lock; it is held only to read or write one entry.
struct Presses {
  std::mutex mutex;
  std::map<WebviewId, Clock::time_point> latest;
};

Presses& presses() {
  static Presses* all = new Presses;  // never destroyed: views may outlive static teardown
  return *all;
}

void record(WebviewId id) {
  auto& all = presses();
  std::lock_guard lock(all.mutex);
  all.latest[id] = Clock::now();
}

gpointer id_data(WebviewId id) { return GUINT_TO_POINTER(id); }
WebviewId data_id(gpointer data) { return static_cast<WebviewId>(GPOINTER_TO_UINT(data)); }

// Only a press counts: a release or motion follows a press or is no request at all, and the
// second press of a double click is already its own press event.
gboolean on_gesture_button(GtkWidget*, GdkEventButton* event, gpointer data) noexcept {
  if (event->type == GDK_BUTTON_PRESS) (void)util::guarded("button press", [&] { record(data_id(data)); });
  return FALSE;
}

// Ctrl or Shift held for a modified click is part of that click, not a request of its own.
gboolean on_gesture_key(GtkWidget*, GdkEventKey* event, gpointer data) noexcept {
  if (!event->is_modifier) (void)util::guarded("key press", [&] { record(data_id(data)); });
  return FALSE;
}

void on_gesture_view_destroyed(GtkWidget*, gpointer data) noexcept {
  (void)util::guarded("gesture forgetting", [&] {
    auto& all = presses();
    std::lock_guard lock(all.mutex);
    all.latest.erase(data_id(data));
  });
}

}  // namespace

void track_user_gestures(_WebKitWebView* view, WebviewId id) {
  // Connected ahead of WebKit's own handlers (the class handlers run last), which see every
  // press the view gets; returning FALSE leaves the press to them.
  g_signal_connect(view, "button-press-event", G_CALLBACK(on_gesture_button), id_data(id));
  g_signal_connect(view, "key-press-event", G_CALLBACK(on_gesture_key), id_data(id));
  g_signal_connect(view, "destroy", G_CALLBACK(on_gesture_view_destroyed), id_data(id));
}

bool take_user_gesture(WebviewId id) {
  auto& all = presses();
  std::lock_guard lock(all.mutex);
  auto it = all.latest.find(id);
  if (it == all.latest.end()) return false;
  const bool fresh = Clock::now() - it->second <= kUserGestureLifetime;
  all.latest.erase(it);
  return fresh;
}

}  // namespace kestu::runtime
