#include "kestu/scripts/assembly.hpp"

#include <array>
#include <mutex>
#include <optional>
#include <vector>

#include "kestu/scripts/scripts.hpp"

namespace kestu::scripts {

namespace {

const ScriptText& shared_bootstrap_script() {
  static const ScriptText text{bootstrap_script()};
  return text;
}

// The main script depends on its two options alone, so each of its four forms is rendered
// once per process and then shared.
std::expected<ScriptText, std::string> shared_main_script(const MainScriptOptions& options) {
  static std::mutex mutex;
  static std::array<std::optional<ScriptText>, 4> forms;
  const std::size_t index = (options.freeze_prototype ? 2 : 0) + (options.use_https_scheme ? 1 : 0);
  std::lock_guard lock(mutex);
  if (!forms[index]) {
    auto rendered = render_main_script(options);
    if (!rendered) return std::unexpected(std::move(rendered.error()));
    forms[index] = ScriptText(std::move(*rendered));
  }
  return *forms[index];
}

// A plugin keeps its script for as long as it is registered, so the wrapped form is made once
// per script and shared as well; an entry goes once nobody holds the plugin's text any more.
ScriptText shared_wrapped_plugin_script(const ScriptText& script) {
  struct Entry {
    ScriptText::Watch source;
    ScriptText wrapped;
  };
  static std::mutex mutex;
  static std::vector<Entry> entries;
  std::lock_guard lock(mutex);
  std::erase_if(entries, [](const Entry& e) { return e.source.expired(); });
  for (const Entry& e : entries)
    if (e.source.watches(script)) return e.wrapped;
  ScriptText wrapped(wrap_plugin_script(script.str()));
  entries.push_back({script.watch(), wrapped});
  return wrapped;
}

}  // namespace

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
  auto main = shared_main_script({.freeze_prototype = inputs.freeze_prototype,
                                  .use_https_scheme = inputs.use_https_scheme});
  if (!main) return std::unexpected(main.error());

  std::vector<InitializationScript> out;
  out.reserve(6 + inputs.plugin_scripts.size() + inputs.global_api_scripts.size() + inputs.webview_scripts.size());
  out.push_back({shared_bootstrap_script(), true});
  out.push_back({inputs.invoke_initialization_script, true});
  out.push_back({std::move(*metadata), true});
  out.push_back({std::move(*main), true});
  for (const InitializationScript& plugin : inputs.plugin_scripts) {
    out.push_back({shared_wrapped_plugin_script(plugin.script), plugin.for_main_frame_only});
  }
  if (inputs.global_api) {
    for (const ScriptText& script : inputs.global_api_scripts) out.push_back({script, true});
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
