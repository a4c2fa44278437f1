#include "core/scripts/assembly.hpp"

#include "core/scripts/scripts.hpp"

namespace kestu::scripts {

std::string wrap_plugin_script(std::string_view script) {
  std::string out = "(function () { ";
  out += script;
  out += " })();";
  return out;
}

std::expected<std::vector<InitializationScript>, std::string> assemble_initialization_scripts(
    const WebviewScriptInputs& inputs) {
  auto metadata = render_metadata_script(inputs.window_label, inputs.webview_label);
  if (!metadata) return std::unexpected(metadata.error());
  auto main = render_main_script({.freeze_prototype = inputs.freeze_prototype,
                                  .use_https_scheme = inputs.use_https_scheme});
  if (!main) return std::unexpected(main.error());

  std::vector<InitializationScript> out;
  out.reserve(6 + inputs.plugin_scripts.size() + inputs.global_api_scripts.size() + inputs.webview_scripts.size());
  out.push_back({std::string(bootstrap_script()), true});
  out.push_back({std::string(inputs.invoke_initialization_script), true});
  out.push_back({std::move(*metadata), true});
  out.push_back({std::move(*main), true});
  for (const InitializationScript& plugin : inputs.plugin_scripts) {
    out.push_back({wrap_plugin_script(plugin.script), plugin.for_main_frame_only});
  }
  if (inputs.global_api) {
    for (const std::string& script : inputs.global_api_scripts) out.push_back({script, true});
  }
  for (const InitializationScript& own : inputs.webview_scripts) out.push_back(own);
  if (inputs.zoom_hotkeys) {
    auto zoom = render_zoom_hotkeys_script();
    if (!zoom) return std::unexpected(zoom.error());
    out.push_back({std::move(*zoom), true});
  }
  return out;
}

}  // namespace kestu::scripts
