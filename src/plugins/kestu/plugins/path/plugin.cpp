/*
 * Assembles the path plugin, which offers the path functions to pages as commands. Each handler
 * receives its decoded arguments and returns what the matching path function gives. Only
 * resolve_directory also takes the invoke message, because base directories depend on the
 * application; the others work from their arguments alone. The rendered separator script goes into
 * the plugin beside the command set.
 */
#include "kestu/process/env.hpp"
#include "kestu/plugins/command_plugin.hpp"
#include "kestu/plugins/core_commands.hpp"
#include "kestu/dispatch/command.hpp"
#include "kestu/path/base_directory.hpp"
#include "kestu/path/resolver.hpp"
#include "kestu/path/text.hpp"
#include "kestu/plugins/path/scripts.hpp"
#include "kestu/util/log.hpp"

namespace kestu::commands {

namespace {

// Built anew for each call from the application's identifier and package name.
path::PathContext path_context(const InvokeMessage& m) {
  const AppManager& manager = m.app.manager();
  path::PathContext context{manager.config().identifier, manager.package_info().name, std::nullopt};
  // Without an Env in the managed state, appdir stays empty.
  if (auto env = m.state().try_get<Env>()) context.appdir = env->appdir;
  return context;
}

}  // namespace

// Every command answers inside the handler: none of them waits on anything.
std::unique_ptr<Plugin> path_plugin() {
  CommandSet set;
  // Arguments are declared in the order in which the handler takes them, after the message.
  set.add(command("resolve_directory")
              .arg<path::BaseDirectory>("directory")
              .arg<std::optional<std::string>>("path")
              .sync([](const InvokeMessage& m, path::BaseDirectory dir, std::optional<std::string> path) {
                return path::resolve_path(path_context(m), dir, path);
              }));
  set.add(command("resolve").arg<std::vector<std::string>>("paths").sync([](std::vector<std::string> paths) {
    return path::resolve(paths);
  }));
  set.add(command("normalize").arg<std::string>("path").sync([](std::string path) { return path::normalize(path); }));
  set.add(command("join").arg<std::vector<std::string>>("paths").sync([](std::vector<std::string> paths) {
    return path::join(paths);
  }));
  set.add(command("dirname").arg<std::string>("path").sync([](std::string path) { return path::dirname(path); }));
  set.add(command("extname").arg<std::string>("path").sync([](std::string path) { return path::extname(path); }));
  set.add(command("basename")
              .arg<std::string>("path")
              .arg<std::optional<std::string>>("ext")
              .sync([](std::string path, std::optional<std::string> ext) { return path::basename(path, ext); }));
  set.add(command("is_absolute").arg<std::string>("path").sync([](std::string path) {
    return path::is_absolute(path);
  }));

  auto script = plugins::path::scripts::render_separators();
  // The next line dereferences script, so execution must not get past a failed rendering.
  if (!script) util::fatal(util::kInternalFailure);
  return command_plugin("path", std::move(set), std::move(*script));
}

}  // namespace kestu::commands
