#pragma once
// Tovra's own commands and the plugin it adds to the framework's.
#include <memory>

#include "kestu/plugin/plugin.hpp"

namespace tovra {

// The application's command handler: recognises exactly the commands of Tovra's list.
bool handle_command(kestu::Invoke& invoke);

std::unique_ptr<kestu::Plugin> opener_plugin();

}  // namespace tovra
