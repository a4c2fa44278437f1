#pragma once
// The shareable handle of one window. Cloning it clones the handle, not the window.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kestu/manager/app_handle.hpp"
#include "kestu/resources/resource_table.hpp"
#include "kestu/desktop/dispatcher.hpp"

namespace kestu {

class Window {
 public:
  // Made when the window is registered; copies share its resource table.
  Window(std::string label, runtime::DesktopWindowDispatcher dispatcher, AppHandle app,
         bool created_with_webview = false)
      : label_(std::move(label)),
        dispatcher_(std::move(dispatcher)),
        app_(std::move(app)),
        resources_(std::make_shared<ResourceTable>()),
        created_with_webview_(created_with_webview) {}

  // Unique among the windows that exist; a later window may take it again.
  [[nodiscard]] const std::string& label() const { return label_; }
  // The way to the native window, from any thread (see dispatcher.hpp).
  [[nodiscard]] const runtime::DesktopWindowDispatcher& dispatcher() const { return dispatcher_; }
  // The application the window belongs to.
  [[nodiscard]] const AppHandle& app_handle() const { return app_; }
  // Resources handed to pages that belong to this window; shared by every copy of the handle.
  [[nodiscard]] ResourceTable& resources() const { return *resources_; }

  // The web views whose window is this window.
  [[nodiscard]] std::vector<Webview> webviews() const;
  // True when every web view of the window carries the window's label (or it has none).
  // Where drag-and-drop events go depends on it.
  [[nodiscard]] bool is_webview_window() const;
  // Whether the window was built together with its web view, as every configured window is:
  // such a window neither gives its web view away nor takes another one. Fixed at creation,
  // whatever labels its web views carry later.
  [[nodiscard]] bool created_with_webview() const { return created_with_webview_; }

  // Convenience over the dispatcher for the operations the framework itself uses.
  Result<> set_title(std::string title) const;
  // From a worker it waits for the main thread's answer.
  Result<std::string> title() const;
  // A close request, which listeners may refuse; destroy() ends the window without asking.
  Result<> close() const;
  Result<> destroy() const;

  // The menu bar in the window's slot: its own menu or the application menu (null when none).
  [[nodiscard]] std::shared_ptr<menu::Item> menu() const;
  // True when the window shows the application menu rather than one of its own.
  [[nodiscard]] bool has_app_wide_menu() const;
  // A menu for this window alone, kept when the application menu changes; answers the previous one.
  Result<std::shared_ptr<menu::Item>> set_menu(std::shared_ptr<menu::Item> menu) const;
  // Takes the window's own menu away, after which it shows the application menu if there is one.
  Result<std::shared_ptr<menu::Item>> remove_menu() const;

  // Clicks on menu items, heard while this window exists (after the application's listeners).
  void on_menu_event(std::function<void(const Window&, const std::string& menu_id)> listener) const;

 private:
  std::string label_;
  runtime::DesktopWindowDispatcher dispatcher_;
  AppHandle app_;
  std::shared_ptr<ResourceTable> resources_;
  bool created_with_webview_;
};

}  // namespace kestu
