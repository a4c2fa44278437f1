#pragma once
// A built-in plugin made of a command set and, for some, the script its pages receive. The
// names and scripts are the framework's own, so a plugin that fails to build is a fault of
// this program and ends it.
#include <memory>
#include <optional>
#include <string>

#include "kestu/plugins/plugin_builder.hpp"
#include "kestu/dispatch/command.hpp"

namespace kestu::commands {

// A plugin answering its calls from the set, with an optional page script and setup hook.
[[nodiscard]] std::unique_ptr<Plugin> command_plugin(std::string name, CommandSet set,
                                                     std::optional<std::string> script = std::nullopt,
                                                     std::optional<KestuPlugin::SetupHook> setup = std::nullopt);

}  // namespace kestu::commands
