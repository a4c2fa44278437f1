#pragma once
// The path plugin's page script, embedded at build time from the entries of scripts.txt
// beside this header (whose generated source defines the constants).
#include <string_view>

#include "kestu/scripts/scripts.hpp"

namespace kestu::plugins::path::scripts {

// separators.js, as written, before render_separators() fills in this system's values.
extern const std::string_view separators;

// The plugin's initialization script: the path separator and the list delimiter of this
// system on __KESTU_INTERNALS__.plugins.path.
[[nodiscard]] kestu::scripts::Rendered render_separators();

}  // namespace kestu::plugins::path::scripts
