/*
 * Hangs one WindowExtras on a GtkWindow as keyed object data, made at the first lookup.
 */
#include "kestu/runtime/window/extras.hpp"

namespace kestu::runtime {

namespace {
constexpr const char* kExtrasKey = "kestu-window-extras";

void free_extras_cb(gpointer data) noexcept { delete static_cast<WindowExtras*>(data); }
}  // namespace

WindowExtras& window_extras(GtkWindow* window) {
  auto* extras = static_cast<WindowExtras*>(g_object_get_data(G_OBJECT(window), kExtrasKey));
  if (!extras) {
    extras = new WindowExtras();
    // GObject runs the callback when the window is finalized, so no reference to the extras may
    // outlive it.
    g_object_set_data_full(G_OBJECT(window), kExtrasKey, extras, free_extras_cb);
  }
  return *extras;
}

}  // namespace kestu::runtime
