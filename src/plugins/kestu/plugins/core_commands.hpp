#pragma once
// The framework's own plugins whose commands need no native work.
#include <memory>

#include "kestu/plugin/plugin.hpp"

namespace kestu::commands {

// "path": the standard directories and the path-text helpers, and the separators for pages.
[[nodiscard]] std::unique_ptr<Plugin> path_plugin();
// "event": listen, unlisten, emit, emit_to, and the page half of the bus.
[[nodiscard]] std::unique_ptr<Plugin> event_plugin();
// "image": new, from_bytes, from_path, rgba, size over the calling web view's resources.
[[nodiscard]] std::unique_ptr<Plugin> image_plugin();
// "window": the window queries and setters, window creation, and the drag-region script.
[[nodiscard]] std::unique_ptr<Plugin> window_plugin();
// "webview": list, create, place, show, zoom, print, clear, close and move web views.
[[nodiscard]] std::unique_ptr<Plugin> webview_plugin();
// "app": what the application is and how it was packaged, and its application-wide requests.
[[nodiscard]] std::unique_ptr<Plugin> app_plugin();
// "menu": native menus built, changed and shown by pages; clicks delivered through channels.
[[nodiscard]] std::unique_ptr<Plugin> menu_plugin();
// "resources": close.
[[nodiscard]] std::unique_ptr<Plugin> resources_plugin();

}  // namespace kestu::commands
