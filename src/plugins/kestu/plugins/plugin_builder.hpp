#pragma once
// The plugin a builder makes from hooks: the way an application or a command set writes a
// plugin without implementing Plugin itself.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "kestu/plugin/plugin.hpp"

namespace kestu {

// What a plugin's setup hook receives besides the application handle.
struct PluginApi {
  std::string name;
  nlohmann::json raw_config;
};

// The plugin the plugin builder produces.
class KestuPlugin final : public Plugin {
 public:
  using SetupHook = std::function<std::expected<void, std::string>(const AppHandle&, const PluginApi&)>;
  // Parses the configuration; the error is the parse error's text. Default: only null passes.
  using ConfigParser = std::function<std::expected<void, std::string>(const nlohmann::json&)>;

  // The name commands reach it by ("plugin:<name>|<command>").
  [[nodiscard]] const std::string& name() const override { return name_; }
  // Parses the configuration and runs setup the first time only; its URI schemes are registered every time.
  std::expected<void, std::string> initialize(const AppHandle& app, const nlohmann::json& config) override;
  // The text of the page script, for callers that want only the text.
  [[nodiscard]] std::optional<std::string> initialization_script() const override;
  // The page script with its main-frame-only flag, as js_init_script set it.
  [[nodiscard]] std::optional<InitializationScript> initialization_script_2() const override { return script_; }
  // Each hook forwards to the builder's hook when one was set and does nothing otherwise.
  [[nodiscard]] std::optional<ScriptText> global_api_script() const override { return global_api_script_; }
  void window_created(const Window& w) override { if (window_created_) window_created_(w); }
  void webview_created(const Webview& v) override { if (webview_created_) webview_created_(v); }
  // Without a hook every navigation is allowed.
  bool on_navigation(const Webview& v, const std::string& url) override { return !navigation_ || navigation_(v, url); }
  void on_page_load(const Webview& v, const PageLoadPayload& p) override { if (page_load_) page_load_(v, p); }
  void on_event(const AppHandle& a, const RunEvent& e) override { if (event_) event_(a, e); }
  // False without an invoke handler, so the call is answered as an unknown command.
  bool extend_api(Invoke& invoke) override;

  // The handle initialize() was given; null before the plugin is initialised.
  [[nodiscard]] const std::shared_ptr<AppHandle>& app() const { return app_; }

 private:
  friend class PluginBuilder;
  explicit KestuPlugin(std::string name) : name_(std::move(name)) {}

  std::string name_;
  std::shared_ptr<AppHandle> app_;
  std::optional<SetupHook> setup_;
  ConfigParser parse_config_;
  std::function<bool(Invoke&)> invoke_handler_;
  std::optional<InitializationScript> script_;
  std::optional<ScriptText> global_api_script_;
  std::function<bool(const Webview&, const std::string&)> navigation_;
  std::function<void(const Webview&, const PageLoadPayload&)> page_load_;
  std::function<void(const Window&)> window_created_;
  std::function<void(const Webview&)> webview_created_;
  std::function<void(const AppHandle&, const RunEvent&)> event_;
  std::map<std::string, UriSchemeHandler> uri_scheme_protocols_;
};

struct PluginBuilderError {
  // The only way a plugin can be refused: a name reserved for the framework.
  std::string reserved_name;
};

class PluginBuilder {
 public:
  // A plugin that accepts only a null configuration until config_parser says otherwise.
  explicit PluginBuilder(std::string name);

  // Runs once, at the first initialisation, after the configuration parsed; its error fails the plugin.
  PluginBuilder& setup(KestuPlugin::SetupHook hook);
  // Replaces the default parser, which refuses anything but null.
  PluginBuilder& config_parser(KestuPlugin::ConfigParser parser);
  // Answers the calls routed to this plugin; returning false leaves the call untaken.
  PluginBuilder& invoke_handler(std::function<bool(Invoke&)> handler);
  // A script every page receives at document start, in the main frame only unless told otherwise.
  PluginBuilder& js_init_script(std::string script, bool for_main_frame_only = true);
  // Adds the plugin's members to window.__KESTU__ (see Plugin::global_api_script).
  PluginBuilder& global_api_script(ScriptText script);
  // Returning false from the hook refuses the navigation (a web view's first one is never asked about).
  PluginBuilder& on_navigation(std::function<bool(const Webview&, const std::string&)> hook);
  // Hears every page load's start and end in every web view.
  PluginBuilder& on_page_load(std::function<void(const Webview&, const PageLoadPayload&)> hook);
  // Told on the main thread of each window once it exists; on_webview_ready likewise of each web view.
  PluginBuilder& on_window_ready(std::function<void(const Window&)> hook);
  PluginBuilder& on_webview_ready(std::function<void(const Webview&)> hook);
  // Hears every run event, before the application's run callback.
  PluginBuilder& on_event(std::function<void(const AppHandle&, const RunEvent&)> hook);
  // A custom URI scheme served by the handler, registered when the plugin is initialised.
  PluginBuilder& register_uri_scheme_protocol(std::string scheme, UriSchemeHandler handler);

  // Refuses the names "kestu" and "core"; the builder is empty afterwards.
  std::expected<std::unique_ptr<KestuPlugin>, PluginBuilderError> try_build();

 private:
  std::unique_ptr<KestuPlugin> plugin_;
};

}  // namespace kestu
