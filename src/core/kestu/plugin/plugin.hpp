#pragma once
// Plugins: named extensions that initialise with their configuration, add page scripts and
// members of the global API, answer commands addressed to them and are told about windows,
// web views and run events.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "kestu/forward.hpp"
#include "kestu/plugin/run_event.hpp"
#include "kestu/error.hpp"
#include "kestu/scripts/initialization_script.hpp"
#include "kestu/desktop/uri_scheme.hpp"

namespace kestu {

class Plugin {
 public:
  virtual ~Plugin() = default;
  // Unique in the store; calls reach the plugin as "plugin:<name>|<command>".
  [[nodiscard]] virtual const std::string& name() const = 0;
  // The error value is the text that initialisation failures report.
  virtual std::expected<void, std::string> initialize(const AppHandle& app, const nlohmann::json& config) = 0;
  // Only the text of the page script; pages receive initialization_script_2(), which carries its frame choice.
  [[nodiscard]] virtual std::optional<std::string> initialization_script() const { return std::nullopt; }
  // The script run at document start in every page this plugin's web views load.
  [[nodiscard]] virtual std::optional<InitializationScript> initialization_script_2() const { return std::nullopt; }
  // The plugin's members of window.__KESTU__, added after the framework's global API in the
  // pages of an application that turns the global API on.
  [[nodiscard]] virtual std::optional<ScriptText> global_api_script() const { return std::nullopt; }
  // Told on the main thread once the window exists; webview_created likewise for each web view.
  virtual void window_created(const Window&) {}
  virtual void webview_created(const Webview&) {}
  // False refuses the navigation and asks no later plugin; a web view's first navigation is not asked about.
  virtual bool on_navigation(const Webview&, const std::string& /*url*/) { return true; }
  // Every page load's start and finish, in every web view.
  virtual void on_page_load(const Webview&, const PageLoadPayload&) {}
  // Every run event, in store order, before the application's callback.
  virtual void on_event(const AppHandle&, const RunEvent&) {}
  // True when the plugin handled the command.
  virtual bool extend_api(Invoke&) { return false; }
};

// The ordered store of registered plugins; names are unique in it.
class PluginStore {
 public:
  // A plugin registered under a known name replaces the old one and moves to the end.
  void register_plugin(std::unique_ptr<Plugin> plugin);
  // In registration order, the order the hooks are called in.
  [[nodiscard]] std::vector<std::unique_ptr<Plugin>>& plugins() { return plugins_; }
  [[nodiscard]] const std::vector<std::unique_ptr<Plugin>>& plugins() const { return plugins_; }
  // Null when no plugin of that name is registered.
  [[nodiscard]] Plugin* find(std::string_view name) const;

 private:
  std::vector<std::unique_ptr<Plugin>> plugins_;
};

// Initialises one plugin with its section of the plugins configuration.
Result<> initialize_plugin(Plugin& plugin, const AppHandle& app, const std::map<std::string, nlohmann::json>& config);

}  // namespace kestu
