/*
 * Ties windows and web views made by the runtime to the application's registries, listeners and
 * plugins. prepare_window comes before the native creation, the register functions follow once the
 * native object exists, and the announcing functions post their hooks and events to the main
 * thread after that. register_webview needs the Window, so the window is registered first.
 */
#include "kestu/manager/window_attach.hpp"

#include "kestu/manager/app_manager.hpp"
#include "kestu/event/window_events.hpp"
#include "kestu/image/icon.hpp"

namespace kestu {

Result<LabelHold> prepare_window(const AppHandle& app, runtime::PendingWindow& pending) {
  AppManager& manager = app.manager();
  auto hold = manager.windows.hold(pending.label);
  if (!hold) return fail(ErrorKind::WindowLabelAlreadyExists, pending.label);
  // An icon the builder set is kept and is not checked here; the check applies to the default
  // icon.
  if (!pending.attributes.icon && manager.context().default_window_icon) {
    const auto& icon = *manager.context().default_window_icon;
    if (auto checked = check_icon(icon); !checked) return fail(ErrorKind::InvalidIcon, checked.error());
    pending.attributes.icon = icon;
  }
  return std::move(*hold);
}

void on_window_event(const Window& window, const WindowEvent& event) {
  AppManager& manager = window.app_handle().manager();
  // An emission that fails (a path that is not UTF-8) is dropped; the native listeners still hear it.
  (void)emit_window_event(manager.listeners, window.label(), window.is_webview_window(), event);
  for (const auto& listener : window.app_handle().manager().window_event_listeners) listener(window, event);
}

Window register_window(const AppHandle& app, const runtime::DetachedWindow& detached, bool webview_window) {
  Window window(detached.label, detached.dispatcher, app, webview_window);
  // The listener holds its own copy of the handle, which shares the resource table. It is attached
  // before the insert, so a window found in the registry already has its events routed.
  window.dispatcher().on_window_event([window](const WindowEvent& event) { on_window_event(window, event); });
  app.manager().windows.insert(window);
  return window;
}

Webview register_webview(const AppHandle& app, const Window& window, const runtime::DetachedWebview& detached) {
  Webview webview(detached.label, window.label(), detached.dispatcher);
  app.manager().webviews.insert(webview);
  return webview;
}

void announce_window(const AppHandle& app, const Window& window) {
  (void)app.run_on_main_thread([window, app] {
    std::lock_guard lock(app.manager().plugins_mutex);
    for (auto& plugin : app.manager().plugins.plugins()) plugin->window_created(window);
  });
}

void announce_webview(const AppHandle& app, const Webview& webview) {
  (void)app.run_on_main_thread([webview, app] {
    AppManager& manager = app.manager();
    // The application's hook runs before the plugins' and outside the mutex; pages hear of the web
    // view last.
    if (manager.on_webview_created) (*manager.on_webview_created)(webview);
    {
      std::lock_guard lock(manager.plugins_mutex);
      for (auto& plugin : manager.plugins.plugins()) plugin->webview_created(webview);
    }
    (void)manager.listeners.emit("kestu://webview-created", nlohmann::json{{"label", webview.label()}});
  });
}

void emit_window_created(const AppHandle& app, const Window& window) {
  (void)app.run_on_main_thread([app, label = window.label()] { (void)kestu::emit_window_created(app.manager().listeners, label); });
}

}  // namespace kestu
