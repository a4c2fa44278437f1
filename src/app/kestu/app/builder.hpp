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

  Builder& runtime(runtime::RuntimeFactory factory);
  Builder& plugin(std::unique_ptr<Plugin> plugin);
  Builder& invoke_handler(InvokeHandler handler);
  Builder& setup(SetupHook hook);
  Builder& on_window_event(WindowEventListener listener);
  Builder& on_menu_event(MenuEventListener listener);
  // Called once while building; its menu becomes the application menu. An error ends build().
  Builder& menu(MenuBuilder builder);
  Builder& on_page_load(PageLoadHook hook);
  Builder& on_load_trouble(LoadTroubleHook hook);
  // How the pages' links, pop-ups and window.close() are handled (see link_policy.hpp).
  Builder& link_policy(LinkPolicy policy);
  Builder& register_uri_scheme_protocol(std::string scheme, UriSchemeHandler handler);
  Builder& any_thread(bool value = true);
  // Managed state handed to the application when it is built; the first value of a type wins.
  template <class T>
  Builder& manage(std::shared_ptr<T> value) {
    managed_.push_back([value = std::move(value)](StateManager& state) { state.set(value); });
    return *this;
  }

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
