#pragma once
// Describing and creating windows: from a configuration entry at setup, or from a builder.
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "kestu/manager/app_handle.hpp"
#include "kestu/config/window_config.hpp"
#include "kestu/manager/webview_builder.hpp"
#include "kestu/manager/window.hpp"
#include "kestu/desktop/pending.hpp"

namespace kestu {

class WindowBuilder {
 public:
  // A window with the default attributes; the label is checked only when it is built.
  WindowBuilder(AppHandle app, std::string label) : app_(std::move(app)), label_(std::move(label)) {}

  // Fails with WindowNotFound when the configured parent window is not registered. A window
  // built from a configuration entry with its web view is a web-view window (see Window).
  static Result<WindowBuilder> from_config(const AppHandle& app, const WindowConfig& config);

  // The label the window will be registered under.
  [[nodiscard]] const std::string& label() const { return label_; }
  // Every attribute the runtime reads, for those the setters below do not cover.
  runtime::WindowAttributes& attributes() { return attributes_; }
  // The title and the inner size in logical pixels.
  WindowBuilder& title(std::string title) {
    attributes_.title = std::move(title);
    return *this;
  }
  WindowBuilder& inner_size(double width, double height) {
    attributes_.inner_size = runtime::LogicalSize{width, height};
    return *this;
  }

  // A menu bar for this window alone; without one the window shows the application menu.
  WindowBuilder& menu(std::shared_ptr<menu::Item> menu) {
    menu_ = std::move(menu);
    return *this;
  }
  // Registered with Window::on_menu_event once the window exists.
  WindowBuilder& on_menu_event(std::function<void(const Window&, const std::string& menu_id)> listener) {
    menu_listener_ = std::move(listener);
    return *this;
  }

  // Creates the window alone (no web view).
  Result<Window> build();
  // Creates the window with its content web view. Built this way from native code, without a
  // configuration entry, the window is an ordinary window that happens to hold a web view.
  Result<std::pair<Window, std::optional<Webview>>> with_webview(WebviewBuilder webview);

 private:
  Result<std::pair<Window, std::optional<Webview>>> create(std::optional<WebviewBuilder> webview);

  AppHandle app_;
  std::string label_;
  runtime::WindowAttributes attributes_;
  bool from_config_ = false;
  std::shared_ptr<menu::Item> menu_;
  std::function<void(const Window&, const std::string& menu_id)> menu_listener_;
};

// A configured window with its web view, built the way setup builds every configured window.
Result<std::pair<Window, std::optional<Webview>>> build_configured_window(const AppHandle& app,
                                                                         const WindowConfig& config);

// The window attributes a configuration entry asks for.
[[nodiscard]] runtime::WindowAttributes window_attributes_from_config(const WindowConfig& config);

}  // namespace kestu
