#pragma once
// The framework's global API for pages, window.__KESTU__: one bundle of the namespaces of the
// framework's own plugins, for Context::global_api_scripts.
#include <vector>

#include "kestu/scripts/script_text.hpp"

namespace kestu::plugins {

// The framework's global API scripts in injection order: the window.__KESTU__ bundle, to
// which the registered plugins' own global API scripts are added. Every call shares the
// same texts.
[[nodiscard]] std::vector<ScriptText> global_api_scripts();

}  // namespace kestu::plugins
