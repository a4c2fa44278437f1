#pragma once
// The application before it is built: defaults, plugins, hooks and handlers, then build().
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "kestu/app/app.hpp"
#include "kestu/manager/app_manager.hpp"
#include "kestu/config/context.hpp"
#include "kestu/process/env.hpp"
#include "kestu/desktop/runtime.hpp"

namespace kestu {

class Builder {
 public:
  using SetupHook = std::function<std::expected<void, std::string>(App&)>;
  using MenuBuilder = std::function<Result<std::shared_ptr<menu::Item>>(const AppHandle&)>;

  // A fresh invoke key and the rendered IPC bootstrap script; fatal when either fails.
  static Builder make_default();

  // Required: build() fails without a runtime to build the application on.
  Builder& runtime(runtime::RuntimeFactory factory);
  // A plugin of a name already added replaces the earlier one.
  Builder& plugin(std::unique_ptr<Plugin> plugin);
  // Answers the application's own commands (bare names); false leaves a call unrecognised.
  Builder& invoke_handler(InvokeHandler handler);
  // Runs once on the main thread after the configured windows exist; its error is fatal.
  Builder& setup(SetupHook hook);
  // Every listener added hears every window's events, in the order they were added.
  Builder& on_window_event(WindowEventListener listener);
  // Hears the id of every activated native menu item, whichever window's menu it was.
  Builder& on_menu_event(MenuEventListener listener);
  // Called once while building; its menu becomes the application menu. An error ends build().
  Builder& menu(MenuBuilder builder);
  // Hears every page load's start and finish, before the plugins do.
  Builder& on_page_load(PageLoadHook hook);
  // Told, on the main thread, of a failed page load or an ended web process in any web view.
  Builder& on_load_trouble(LoadTroubleHook hook);
  // How the pages' links, pop-ups and window.close() are handled (see link_policy.hpp).
  Builder& link_policy(LinkPolicy policy);
  // A custom scheme every web view serves through the handler; a second one of a name replaces the first.
  Builder& register_uri_scheme_protocol(std::string scheme, UriSchemeHandler handler);
  // Lets the event loop start on a thread other than the process's first, which is otherwise fatal.
  Builder& any_thread(bool value = true);
  // Managed state handed to the application when it is built; the first value of a type wins.
  template <class T>
  Builder& manage(std::shared_ptr<T> value) {
    managed_.push_back([value = std::move(value)](StateManager& state) { state.set(value); });
    return *this;
  }

  // The secret every IPC request must present; pages receive it in their bootstrap script.
  [[nodiscard]] const std::string& invoke_key() const { return settings_.invoke_key; }

  // Wires every framework service together, in a fixed order (see builder.cpp).
  Result<App> build(Context context) &&;
  // Builds and runs with a callback that ignores every event. Returns only a build error.
  Result<> run(Context context) &&;

 private:
  Builder() = default;

  runtime::RuntimeFactory runtime_factory_;
  // Handed to the manager as they are.
  AppSettings settings_;
  std::optional<SetupHook> setup_;
  PluginStore plugins_;
  std::map<std::string, UriSchemeHandler> uri_scheme_protocols_;
  std::vector<std::function<void(StateManager&)>> managed_;
  std::optional<MenuBuilder> menu_builder_;
  bool any_thread_ = false;
};

// The states the framework itself manages.
// Holds no data in this program; its presence is what the handling of dropped files needs.
struct Scopes {};

// The plugins every application has, in registration order. Each arrives with its command set.
[[nodiscard]] std::vector<std::unique_ptr<Plugin>> core_plugins();
// The plugin that hands parked answers to pages.
[[nodiscard]] std::unique_ptr<Plugin> channel_plugin();

}  // namespace kestu
