#pragma once
// The window plugin's page script, embedded at build time from the entries of scripts.txt
// beside this header (whose generated source defines the constants).
#include <string_view>

#include "kestu/scripts/scripts.hpp"

namespace kestu::plugins::window::scripts {

// drag_region.js, as written, before render_drag_region() renders it.
extern const std::string_view drag_region;

// The plugin's initialization script: marked elements move and maximize the window.
[[nodiscard]] kestu::scripts::Rendered render_drag_region();

}  // namespace kestu::plugins::window::scripts
