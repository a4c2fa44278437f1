#pragma once
// Registering created windows and web views with the application and announcing them.
#include "core/app/app_handle.hpp"
#include "core/app/run_event.hpp"
#include "core/manager/webview.hpp"
#include "core/manager/window.hpp"
#include "core/runtime/handle.hpp"
#include "core/runtime/pending.hpp"

namespace kestu {

// Refuses a label that is already registered and gives the window the default icon.
Result<> prepare_window(const AppHandle& app, runtime::PendingWindow& pending);

// Builds the handle, routes the window's events, registers it and runs the window-created hooks.
// `webview_window`: the window was built together with its web view (see Window).
Window attach_window(const AppHandle& app, const runtime::DetachedWindow& detached, bool webview_window = false);

// Registers the content web view and runs the web-view-created hooks.
Webview attach_webview(const AppHandle& app, const Window& window, const runtime::DetachedWebview& detached);

// Tells pages that a window exists (the event bus carries it once it is in place).
void emit_window_created(const AppHandle& app, const Window& window);

// The routing every window event takes after the runtime has reported it.
void on_window_event(const Window& window, const WindowEvent& event);

}  // namespace kestu
