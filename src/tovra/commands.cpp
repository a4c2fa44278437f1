/*
 * Answers the program's own command, greet, from one shared command set, and creates the opener
 * plugin.
 */
#include "tovra/commands.hpp"

#include <fmt/format.h>

#include "kestu/dispatch/command.hpp"
#include "kestu/plugins/opener/plugin.hpp"
#include "kestu/util/log.hpp"

namespace tovra {

namespace {

const kestu::CommandSet& commands() {
  // Built on the first call and reused afterwards; the language runs the initialiser once even if
  // several threads arrive together.
  static const kestu::CommandSet set = [] {
    kestu::CommandSet s;
    s.add(kestu::command("greet").arg<std::string>("name").sync([](const std::string& name) {
      return fmt::format("Hello, {}! You've been greeted from C++!", name);
    }));
    return s;
  }();
  return set;
}

}  // namespace

bool handle_command(kestu::Invoke& invoke) { return commands().handle(invoke); }

std::unique_ptr<kestu::Plugin> opener_plugin() { return kestu::opener::plugin(); }

}  // namespace tovra
