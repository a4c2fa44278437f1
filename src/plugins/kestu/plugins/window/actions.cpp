// The window commands that do more than post one request: creating a window, closing, the
// maximize toggles, the icon (checked here, so the page hears what is wrong with it), the
// launcher entry, which names the application's desktop entry.
#include "kestu/manager/app_manager.hpp"
#include "kestu/plugins/window/support.hpp"
#include "kestu/image/icon.hpp"
#include "kestu/image/js_image.hpp"
#include "kestu/manager/window_builder.hpp"

namespace kestu::commands::window_commands {

namespace {

namespace wm = runtime::wm;

std::string desktop_entry(const InvokeMessage& m) { return m.app.manager().package_info().name + ".desktop"; }

Result<> toggle_maximize(const Window& window) {
  auto maximized = ask<wm::IsMaximized>(window);
  if (!maximized) return std::unexpected(maximized.error());
  if (*maximized) return from_runtime(window.dispatcher().set(wm::Unmaximize{}));
  return from_runtime(window.dispatcher().set(wm::Maximize{}));
}

// The double click of a drag region: a window the user may not resize keeps its size.
Result<> internal_toggle_maximize(const Window& window) {
  auto resizable = ask<wm::IsResizable>(window);
  if (!resizable) return std::unexpected(resizable.error());
  if (!*resizable) return {};
  auto maximized = ask<wm::IsMaximized>(window);
  if (!maximized) return std::unexpected(maximized.error());
  if (*maximized) return from_runtime(window.dispatcher().set(wm::Unmaximize{}));
  auto maximizable = ask<wm::IsMaximizable>(window);
  if (!maximizable) return std::unexpected(maximizable.error());
  if (!*maximizable) return {};
  return from_runtime(window.dispatcher().set(wm::Maximize{}));
}

Result<runtime::Icon> icon_of(const InvokeMessage& m, const JsImage& value) {
  auto image = value.into_img(m.webview.resources());
  if (!image) return std::unexpected(image.error());
  const auto pixels = (*image)->rgba();
  if (auto checked = check_icon(pixels.size(), (*image)->width(), (*image)->height()); !checked)
    return fail(ErrorKind::InvalidIcon, checked.error());
  return runtime::Icon{{pixels.begin(), pixels.end()}, (*image)->width(), (*image)->height()};
}

template <class F>
Command on_window(std::string name, F f) {
  return command(std::move(name)).arg<Label>("label").async([f](const InvokeMessage& m, Label label) -> Result<> {
    auto window = addressed_window(m, label);
    if (!window) return std::unexpected(window.error());
    return f(*window);
  });
}

}  // namespace

void add_actions(CommandSet& set) {
  // A bare window: the page that asked for it adds a web view, if it wants one, separately.
  set.add(command("create").arg<WindowConfig>("options").async([](const InvokeMessage& m, WindowConfig config) -> Result<> {
    auto builder = WindowBuilder::from_config(m.app, config);
    if (!builder) return std::unexpected(builder.error());
    auto window = builder->build();
    if (!window) return std::unexpected(window.error());
    return {};
  }));
  set.add(on_window("close", [](const Window& window) { return window.close(); }));
  set.add(on_window("destroy", [](const Window& window) { return window.destroy(); }));
  set.add(on_window("toggle_maximize", toggle_maximize));
  set.add(on_window("internal_toggle_maximize", internal_toggle_maximize));

  set.add(command("set_icon")
              .arg<Label>("label")
              .arg<JsImage>("value")
              .async([](const InvokeMessage& m, Label label, JsImage value) -> Result<> {
                auto window = addressed_window(m, label);
                if (!window) return std::unexpected(window.error());
                auto icon = icon_of(m, value);
                if (!icon) return std::unexpected(icon.error());
                return from_runtime(window->dispatcher().set(wm::SetIcon{std::move(*icon)}));
              }));
  set.add(command("set_badge_count")
              .arg<Label>("label")
              .arg<std::optional<std::int64_t>>("value")
              .async([](const InvokeMessage& m, Label label, std::optional<std::int64_t> count) -> Result<> {
                auto window = addressed_window(m, label);
                if (!window) return std::unexpected(window.error());
                return from_runtime(window->dispatcher().set(wm::SetBadgeCount{count, desktop_entry(m)}));
              }));
  set.add(command("set_progress_bar")
              .arg<Label>("label")
              .arg<runtime::ProgressBarState>("value")
              .async([](const InvokeMessage& m, Label label, runtime::ProgressBarState state) -> Result<> {
                auto window = addressed_window(m, label);
                if (!window) return std::unexpected(window.error());
                state.desktop_filename = desktop_entry(m);
                return from_runtime(window->dispatcher().set(wm::SetProgressBar{std::move(state)}));
              }));
}

}  // namespace kestu::commands::window_commands
