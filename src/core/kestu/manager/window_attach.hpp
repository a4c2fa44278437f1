#pragma once
// Registering created windows and web views with the application and announcing them.
#include <optional>

#include "kestu/manager/app_handle.hpp"
#include "kestu/plugin/run_event.hpp"
#include "kestu/manager/label_hold.hpp"
#include "kestu/manager/webview.hpp"
#include "kestu/manager/window.hpp"
#include "kestu/desktop/handle.hpp"
#include "kestu/desktop/pending.hpp"

namespace kestu {

// Refuses a label that is registered or being created, holds it for this creation (see
// LabelHold), and gives the window the default icon.
Result<LabelHold> prepare_window(const AppHandle& app, runtime::PendingWindow& pending);

// Builds the handle, routes the window's events and registers it; on the main thread, as
// soon as the native window exists. `webview_window`: the window was built together with its
// web view (see Window).
Window register_window(const AppHandle& app, const runtime::DetachedWindow& detached, bool webview_window = false);

// Registers the content web view, likewise.
Webview register_webview(const AppHandle& app, const Window& window, const runtime::DetachedWebview& detached);

// The window-created hooks of the plugins, run on the main thread once the window is registered.
void announce_window(const AppHandle& app, const Window& window);

// The web-view-created hooks, and the event that tells pages.
void announce_webview(const AppHandle& app, const Webview& webview);

// Tells pages that a window exists (the event bus carries it once it is in place).
void emit_window_created(const AppHandle& app, const Window& window);

// The routing every window event takes after the runtime has reported it.
void on_window_event(const Window& window, const WindowEvent& event);

}  // namespace kestu
