/*
 * Connects the page-facing opener commands to the scope checks and the launcher. An open_url or
 * open_path call is split in two: the handler reads the arguments and decodes the scope entries
 * while it still has the call's grants, then a worker task checks the target, launches the program
 * and answers through the resolver. Other command names go to a command set that knows
 * reveal_item_in_dir. Setup stores an Opener as managed state, which path checks read later, and
 * application code can take the same URL check and launch without a page.
 */
#include "kestu/plugins/opener/plugin.hpp"

#include "kestu/plugins/plugin_builder.hpp"
#include "kestu/acl/scope.hpp"
#include "kestu/manager/app_manager.hpp"
#include "kestu/process/env.hpp"
#include "kestu/dispatch/command.hpp"
#include "kestu/dispatch/on_message.hpp"
#include "kestu/plugins/opener/launch.hpp"
#include "kestu/plugins/opener/reveal.hpp"
#include "kestu/plugins/opener/scope.hpp"
#include "kestu/plugins/opener/scripts.hpp"
#include "kestu/util/log.hpp"

namespace kestu::opener {

namespace {

constexpr std::string_view kName = "opener";

// appdir stays unset when no Env is managed.
path::PathContext path_context(const AppHandle& app) {
  const AppManager& manager = app.manager();
  path::PathContext context{manager.config().identifier, manager.package_info().name, std::nullopt};
  if (auto env = manager.state.try_get<Env>()) context.appdir = env->appdir;
  return context;
}

// The scope entries that apply to one call: the grants' own, then the plugin's global ones.
// Decoding holds the authority lock; the decoded lists are shared and outlive it.
struct CallScope {
  CommandScope<ScopeEntry> command;
  GlobalScope<ScopeEntry> global;

  // Both sources end up in one Scope, so a check sees the command's and the global allows and
  // denies together. scoped_open calls this inside the task, after the lock has been released.
  [[nodiscard]] Scope entries() const {
    Scope scope;
    scope.add(command.allows(), command.denies());
    scope.add(global.allows(), global.denies());
    return scope;
  }
};

kestu::Result<CallScope> call_scope(const AppHandle& app, const std::optional<std::vector<ResolvedCommand>>& access) {
  auto decode = [context = path_context(app)](const AclValue& v) { return decode_scope_entry(context, v); };
  const auto& authority = app.manager().context().runtime_authority;
  if (!authority) {
    // A host without an access table grants nothing, scopes included.
    RuntimeAuthority empty({}, ResolvedTable{});
    auto command = CommandScope<ScopeEntry>::from_command(empty, std::nullopt, decode);
    auto global = GlobalScope<ScopeEntry>::from_command(empty, kName, decode);
    return CallScope{std::move(*command), std::move(*global)};
  }
  // Held until return, so one lock spans both decodes. An entry that fails to decode makes the
  // whole call fail instead of being skipped.
  auto lock = lock_runtime_authority();
  auto command = CommandScope<ScopeEntry>::from_command(*authority, access, decode);
  if (!command) return std::unexpected(command.error());
  auto global = GlobalScope<ScopeEntry>::from_command(*authority, kName, decode);
  if (!global) return std::unexpected(global.error());
  return CallScope{std::move(*command), std::move(*global)};
}

// Crosses from the opener's Result to the framework's, which share a name but not an error type.
// The ErrorKind is lost here; only the message text goes on.
kestu::Result<> as_framework(Result<> r) {
  if (!r) return kestu::fail(kestu::Error::other(r.error().message()));
  return {};
}

// False only when an Opener is managed and its setting is explicitly false; a missing state and an
// unset option both give true.
bool leading_dot_rule(const AppHandle& app) {
  auto opener = app.manager().state.try_get<Opener>();
  return !opener || opener->require_literal_leading_dot.value_or(true);
}

// open_url and open_path need the grants that let the call through, which only the handler
// sees; their arguments are read here and the check and launch run as a task.
template <class Check>
void scoped_open(Invoke& invoke, const char* target_key, Check check) {
  const InvokeMessage& m = invoke.message;
  auto target = m.args().get<std::string>(target_key);
  if (!target) return (void)invoke.resolver.invoke_error(target.error());
  auto with = m.args().get<std::optional<std::string>>("with");
  if (!with) return (void)invoke.resolver.invoke_error(with.error());
  // "inAppBrowser" names no program: it asks for the default handler, and is checked as such.
  if (*with && **with == kInAppBrowser) with->reset();
  // Has to happen before the spawn: the task does not capture invoke, which is only a reference
  // here, and so cannot reach invoke.access. It owns what it needs instead, with app and resolver
  // copied and the strings and scope moved in.
  auto scope = call_scope(m.app, invoke.access);
  if (!scope) return (void)invoke.resolver.invoke_error(scope.error());
  (void)util::workers().spawn([app = m.app, resolver = invoke.resolver, target = std::move(*target),
                                    with = std::move(*with), scope = std::move(*scope), check]() {
    (void)run_guarded(resolver, [&] {
      // What gets opened is the string the check returns, not the target as the page sent it, so a
      // check decides the exact form that is launched.
      auto checked = check(app, scope.entries(), target, with);
      if (!checked) return (void)resolver.respond(as_framework(fail(checked.error()))), true;
      (void)resolver.respond(as_framework(open_target(*checked, with)));
      return true;
    });
  });
}

Result<std::string> check_url_call(const AppHandle&, const Scope& scope, const std::string& url,
                                   const std::optional<std::string>& with) {
  // A URL goes on unchanged once it passes; this wrapper and check_path_call share a signature so
  // that scoped_open can take either.
  if (auto r = check_url(scope, url, with); !r) return fail(r.error());
  return url;
}

Result<std::string> check_path_call(const AppHandle& app, const Scope& scope, const std::string& path,
                                    const std::optional<std::string>& with) {
  return check_path(path_context(app), scope, path, with, leading_dot_rule(app));
}

std::function<bool(Invoke&)> handler() {
  CommandSet set;
  set.add(command("reveal_item_in_dir").arg<std::vector<std::string>>("paths").async([](std::vector<std::string> paths) {
    return as_framework(reveal_items_in_dir(paths));
  }));
  auto reveal = std::move(set).handler();
  return [reveal](Invoke& invoke) {
    const std::string& name = invoke.message.command;
    // The comma yields true even when scoped_open stopped at a bad argument, because the resolver
    // has been given the error by then.
    if (name == "open_url") return scoped_open(invoke, "url", check_url_call), true;
    if (name == "open_path") return scoped_open(invoke, "path", check_path_call), true;
    return reveal(invoke);
  };
}

// Accepts a null section and a null or missing key, and ignores unknown keys. A section of 5 gives
// "invalid type: number, expected struct Config"; a key set to "yes" gives "invalid type: string,
// expected a boolean".
std::expected<void, std::string> parse_config(const nlohmann::json& config) {
  if (config.is_null()) return {};
  if (!config.is_object()) return std::unexpected(fmt::format("invalid type: {}, expected struct Config", config.type_name()));
  if (auto it = config.find("requireLiteralLeadingDot"); it != config.end() && !it->is_null() && !it->is_boolean())
    return std::unexpected(fmt::format("invalid type: {}, expected a boolean", it->type_name()));
  return {};
}

}  // namespace

std::unique_ptr<Plugin> plugin(PluginOptions options) {
  PluginBuilder builder{std::string(kName)};
  builder.config_parser(parse_config);
  builder.setup([](const AppHandle& app, const PluginApi& api) -> std::expected<void, std::string> {
    Opener opener;
    if (api.raw_config.is_object()) {
      // A null or missing key leaves the option unset rather than false, which leading_dot_rule
      // turns into true.
      if (auto it = api.raw_config.find("requireLiteralLeadingDot"); it != api.raw_config.end() && it->is_boolean())
        opener.require_literal_leading_dot = it->get<bool>();
    }
    (void)app.manager().state.emplace<Opener>(opener);
    return {};
  });
  builder.invoke_handler(handler());
  if (options.open_js_links_on_click) builder.js_init_script(std::string(plugins::opener::scripts::links));
  builder.global_api_script(plugins::opener::scripts::global_api);
  auto built = builder.try_build();
  if (!built) util::fatal("valid plugin");
  return std::move(*built);
}

Result<> open_url_in_global_scope(const AppHandle& app, const std::string& url) {
  auto scope = call_scope(app, std::nullopt);
  // The reverse of as_framework: a framework error becomes a Wrapped opener error that keeps just
  // its text.
  if (!scope) return fail(Error::wrapped(scope.error().message()));
  if (auto r = check_url(scope->entries(), url, std::nullopt); !r) return r;
  return open_target(url, std::nullopt);
}

}  // namespace kestu::opener
