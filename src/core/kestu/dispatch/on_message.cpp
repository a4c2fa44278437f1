#include "kestu/dispatch/on_message.hpp"

#include <fmt/format.h>

#include "kestu/acl/authority.hpp"
#include "kestu/manager/app_manager.hpp"
#include "kestu/dispatch/invoke.hpp"
#include "kestu/ipc/invoke_key.hpp"
#include "kestu/ipc/message.hpp"
#include "kestu/ipc/origin.hpp"
#include "kestu/util/task/boundary.hpp"

namespace kestu {

namespace {

constexpr std::string_view kPluginPrefix = "plugin:";

// The configured frontend when it is a URL (a distribution directory is not), else the app
// scheme's own address.
util::Url app_url(const Config& config) {
  static const util::Url fallback = *util::Url::parse(ipc::kDefaultAppUrl);
  if (config.build.frontend_dist) {
    if (auto url = util::Url::parse(*config.build.frontend_dist)) return *url;
  }
  return fallback;
}

CallerOrigin caller_origin(const AppManager& manager, const util::Url& page) {
  const auto kind = ipc::origin_kind(page, app_url(manager.config()), [&](std::string_view scheme) {
    return manager.uri_scheme_protocols.contains(scheme);
  });
  return kind == ipc::OriginKind::Local ? CallerOrigin::local() : CallerOrigin::remote(page.to_string());
}

struct Access {
  std::optional<std::vector<ResolvedCommand>> grants;
  bool has_app_manifest = false;
};

Access resolve(const AppManager& manager, const std::string& command, const Webview& webview,
               const CallerOrigin& origin) {
  const auto& authority = manager.context().runtime_authority;
  // A host without an access table has an empty one: nothing is granted.
  if (!authority) return {};
  auto lock = lock_runtime_authority();
  return {authority->resolve_access(command, webview.window_label(), webview.label(), origin),
          authority->has_app_manifest()};
}

// The link-click script's call from a page that may not open links itself: the refusal stands,
// and the application may still hand the link on by its own rules.
void report_refused_link(const AppHandle& app, const Webview& webview, const ipc::InvokeRequest& request) {
  const AppManager& manager = app.manager();
  if (request.cmd != "plugin:opener|open_url" || !manager.link_policy || !manager.link_policy->refused_open_url) return;
  auto url = ipc::CommandArgs("open_url", request.body, std::string_view("opener")).get<std::string>("url");
  if (!url) return;
  (void)util::guarded("refused-link handler",
                      [&] { manager.link_policy->refused_open_url(app, webview, request.url.to_string(), *url); });
}

}  // namespace

std::unique_lock<std::mutex> lock_runtime_authority() {
  static std::mutex mutex;
  return std::unique_lock(mutex);
}

std::optional<PluginCommand> split_plugin_command(std::string_view command) {
  if (!command.starts_with(kPluginPrefix)) return std::nullopt;
  std::string_view rest = command.substr(kPluginPrefix.size());
  const auto bar = rest.find('|');
  if (bar == std::string_view::npos) return PluginCommand{rest, {}};
  std::string_view cmd = rest.substr(bar + 1);
  // Pieces after a second "|" are not part of the command.
  cmd = cmd.substr(0, cmd.find('|'));
  return PluginCommand{rest.substr(0, bar), cmd};
}

bool access_check_applies(std::string_view command, bool is_plugin, bool is_remote, bool has_app_manifest) {
  if (command == ipc::kChannelFetchCommand) return false;
  return is_plugin || is_remote || has_app_manifest;
}

bool extend_api(AppManager& manager, std::string_view plugin, Invoke& invoke) {
  std::lock_guard lock(manager.plugins_mutex);
  if (Plugin* target = manager.plugins.find(plugin)) return target->extend_api(invoke);
  (void)invoke.resolver.reject(fmt::format("plugin {} not found", plugin));
  return true;
}

void on_message(const AppHandle& app, const Webview& webview, ipc::InvokeRequest request,
                ipc::InvokeResponder responder, std::optional<std::uint64_t> page) {
  AppManager& manager = app.manager();
  const CallerOrigin origin = caller_origin(manager, request.url);
  if (!ipc::check_invoke_key(request.invoke_key, manager.invoke_key)) return;

  InvokeResolver resolver(webview, std::move(responder), request.cmd, request.callback, request.error);
  const auto plugin_command = split_plugin_command(request.cmd);
  auto access = resolve(manager, request.cmd, webview, origin);

  const bool checked =
      access_check_applies(request.cmd, plugin_command.has_value(), !origin.is_local, access.has_app_manifest);
  if (checked && !access.grants) {
    (void)resolver.reject(command_not_allowed_message(request.cmd));
    report_refused_link(app, webview, request);
    return;
  }
  // Grants travel with the call only when they were what let it through.
  if (!checked) access.grants.reset();

  InvokeMessage message{app,
                        webview,
                        plugin_command ? std::string(plugin_command->command) : request.cmd,
                        plugin_command ? std::optional<std::string>(plugin_command->plugin) : std::nullopt,
                        std::move(request.body),
                        std::move(request.headers),
                        page.value_or(webview.dispatcher().page())};
  Invoke invoke{std::move(message), resolver, std::move(access.grants)};

  if (plugin_command) {
    if (!run_guarded(resolver, [&] { return extend_api(manager, plugin_command->plugin, invoke); }))
      (void)resolver.reject(fmt::format("Command {} not found", plugin_command->command));
    return;
  }
  if (!manager.invoke_handler || !run_guarded(resolver, [&] { return manager.invoke_handler(invoke); }))
    (void)resolver.reject(fmt::format("Command {} not found", resolver.command()));
}

}  // namespace kestu
