/*
 * Collects hooks into a KestuPlugin and runs its initialisation. The builder holds the plugin from
 * its construction on, each setter writes straight into it, and try_build hands it over. Later,
 * initialize parses the configuration, runs setup and registers the URI schemes, in that order.
 */
#include "kestu/plugins/plugin_builder.hpp"

#include <fmt/format.h>

#include "kestu/manager/app_handle.hpp"
#include "kestu/manager/app_manager.hpp"

namespace kestu {

// An error from the parser or from setup returns early, before the URI schemes are registered. The
// configuration is parsed only when there is a setup hook to run.
std::expected<void, std::string> KestuPlugin::initialize(const AppHandle& app, const nlohmann::json& config) {
  // Stored first, so app() already works while setup runs.
  app_ = std::make_shared<AppHandle>(app);
  // Taken out so that setup runs at most once however often the plugin is initialised.
  auto setup = std::exchange(setup_, std::nullopt);
  if (setup) {
    if (auto parsed = parse_config_(config); !parsed) {
      return std::unexpected(fmt::format("Error deserializing 'plugins.{}' within your Kestu configuration: {}", name_,
                                         parsed.error()));
    }
    if (auto r = (*setup)(app, PluginApi{name_, config}); !r) return r;
  }
  // A scheme that is already registered gets this plugin's handler, which also makes repeated
  // initialisation harmless here.
  for (const auto& [scheme, handler] : uri_scheme_protocols_)
    app.manager().uri_scheme_protocols.insert_or_assign(scheme, handler);
  return {};
}

std::optional<std::string> KestuPlugin::initialization_script() const {
  if (!script_) return std::nullopt;
  return script_->script.str();
}

bool KestuPlugin::extend_api(Invoke& invoke) { return invoke_handler_ ? invoke_handler_(invoke) : false; }

// Plain new, because the constructor is private and open to this class only as a friend;
// make_unique could not call it.
PluginBuilder::PluginBuilder(std::string name) : plugin_(new KestuPlugin(std::move(name))) {
  // An object, for example, yields "invalid type: object, expected unit", which initialize then
  // wraps with the plugin's name.
  plugin_->parse_config_ = [](const nlohmann::json& config) -> std::expected<void, std::string> {
    if (config.is_null()) return {};
    return std::unexpected(fmt::format("invalid type: {}, expected unit", config.type_name()));
  };
}

PluginBuilder& PluginBuilder::setup(KestuPlugin::SetupHook hook) {
  plugin_->setup_ = std::move(hook);
  return *this;
}
PluginBuilder& PluginBuilder::config_parser(KestuPlugin::ConfigParser parser) {
  plugin_->parse_config_ = std::move(parser);
  return *this;
}
PluginBuilder& PluginBuilder::invoke_handler(std::function<bool(Invoke&)> handler) {
  plugin_->invoke_handler_ = std::move(handler);
  return *this;
}
PluginBuilder& PluginBuilder::js_init_script(std::string script, bool for_main_frame_only) {
  plugin_->script_ = InitializationScript{std::move(script), for_main_frame_only};
  return *this;
}
PluginBuilder& PluginBuilder::global_api_script(ScriptText script) {
  plugin_->global_api_script_ = std::move(script);
  return *this;
}
PluginBuilder& PluginBuilder::on_navigation(std::function<bool(const Webview&, const std::string&)> hook) {
  plugin_->navigation_ = std::move(hook);
  return *this;
}
PluginBuilder& PluginBuilder::on_page_load(std::function<void(const Webview&, const PageLoadPayload&)> hook) {
  plugin_->page_load_ = std::move(hook);
  return *this;
}
PluginBuilder& PluginBuilder::on_window_ready(std::function<void(const Window&)> hook) {
  plugin_->window_created_ = std::move(hook);
  return *this;
}
PluginBuilder& PluginBuilder::on_webview_ready(std::function<void(const Webview&)> hook) {
  plugin_->webview_created_ = std::move(hook);
  return *this;
}
PluginBuilder& PluginBuilder::on_event(std::function<void(const AppHandle&, const RunEvent&)> hook) {
  plugin_->event_ = std::move(hook);
  return *this;
}
PluginBuilder& PluginBuilder::register_uri_scheme_protocol(std::string scheme, UriSchemeHandler handler) {
  // Registering the same scheme twice keeps the later handler.
  plugin_->uri_scheme_protocols_.insert_or_assign(std::move(scheme), std::move(handler));
  return *this;
}

std::expected<std::unique_ptr<KestuPlugin>, PluginBuilderError> PluginBuilder::try_build() {
  if (plugin_->name_ == "kestu" || plugin_->name_ == "core") return std::unexpected(PluginBuilderError{plugin_->name_});
  // This leaves plugin_ null, so no setter may be called after a successful build. A refused name
  // returns earlier and leaves the plugin in the builder.
  return std::move(plugin_);
}

}  // namespace kestu
