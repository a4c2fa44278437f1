#pragma once
// The ordered list of scripts that one web view receives at document start.
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kestu/scripts/initialization_script.hpp"

namespace kestu::scripts {

struct WebviewScriptInputs {
  // Rendered once per process (render_invoke_initialization_script).
  ScriptText invoke_initialization_script{};
  std::string_view window_label{};
  std::string_view webview_label{};
  bool freeze_prototype = false;
  bool use_https_scheme = false;
  // The plugins' own scripts, unwrapped, in plugin-store order.
  std::span<const InitializationScript> plugin_scripts{};
  // Whether the global API option is on, and its scripts: the framework's, then those of the
  // plugins that add to it, in plugin-store order.
  bool global_api = false;
  std::span<const ScriptText> global_api_scripts{};
  // The web view's own initialization scripts, passed on unchanged.
  std::span<const InitializationScript> webview_scripts{};
  bool zoom_hotkeys = false;
};

// A plugin's script as a function body called at once, so its declarations
// stay out of the page's global scope.
[[nodiscard]] std::string wrap_plugin_script(std::string_view script);

// Bootstrap, invoke script, metadata, main script, plugin scripts, global API
// scripts (when on), the web view's own scripts, zoom hotkeys (when on). The
// framework's scripts go to the top frame only. Every script that is the same for
// every web view (all but the metadata and the wrapped plugin scripts) shares its
// text with the inputs or with the other web views instead of being copied.
[[nodiscard]] std::expected<std::vector<InitializationScript>, std::string> assemble_initialization_scripts(
    const WebviewScriptInputs& inputs);

}  // namespace kestu::scripts
