#pragma once
// The event plugin's page script, embedded at build time from the entries of scripts.txt
// beside this header (whose generated source defines the constants).
#include <string_view>

#include "kestu/scripts/scripts.hpp"

namespace kestu::plugins::event::scripts {

// internals.js, as written: the page half that forgets a listener's callback.
extern const std::string_view internals;

// The plugin's initialization script (__KESTU_EVENT_PLUGIN_INTERNALS__), which reads the
// page's listener entries where the event bus keeps them.
[[nodiscard]] kestu::scripts::Rendered render_internals();

}  // namespace kestu::plugins::event::scripts
