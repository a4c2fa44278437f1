// kestu_page_scripts: writes, as JSON, the page scripts a web view receives, rendered by the
// framework's own renderer and assembly from fixed inputs, so that script tests run exactly
// the text the program injects.
//
//   kestu_page_scripts OUTPUT
//
// OUTPUT holds {"inputs": {...}, "webview": [...], "webview_zoom_hotkeys": [...], "core": "..."}:
// the inputs used, the scripts of one web view in injection order (each {"script",
// "for_main_frame_only"}) without and with zoom hotkeys, and the invoke client alone.
#include <fmt/format.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "kestu/app/builder.hpp"
#include "kestu/plugin/plugin.hpp"
#include "kestu/plugins/global_api.hpp"
#include "kestu/plugins/opener/plugin.hpp"
#include "kestu/scripts/assembly.hpp"
#include "kestu/scripts/scripts.hpp"

namespace {

// Twenty characters, like a real key, with characters that must survive the template quoting.
constexpr std::string_view kInvokeKey = "k3y<of>twenty/chars!";
constexpr std::string_view kWindowLabel = "main";
constexpr std::string_view kWebviewLabel = "main";

int die(const std::string& message) {
  std::fprintf(stderr, "kestu_page_scripts: %s\n", message.c_str());
  return 1;
}

nlohmann::json to_json(const std::vector<kestu::InitializationScript>& scripts) {
  auto out = nlohmann::json::array();
  for (const auto& s : scripts) out.push_back({{"script", s.script.str()}, {"for_main_frame_only", s.for_main_frame_only}});
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return die("usage: kestu_page_scripts OUTPUT");

  auto invoke = kestu::scripts::render_invoke_initialization_script(kInvokeKey);
  if (!invoke) return die(invoke.error());
  // The client's opener first, then the framework's own plugins in store order, channel plugin
  // last, as the client and the builder add them.
  // The global API is the framework's, then each plugin's members of it in the same order.
  std::vector<kestu::InitializationScript> plugin_scripts;
  std::vector<kestu::ScriptText> global_api = kestu::plugins::global_api_scripts();
  std::vector<std::unique_ptr<kestu::Plugin>> plugins;
  plugins.push_back(kestu::opener::plugin());
  for (auto& plugin : kestu::core_plugins()) plugins.push_back(std::move(plugin));
  plugins.push_back(kestu::channel_plugin());
  for (const auto& plugin : plugins) {
    if (auto script = plugin->initialization_script_2()) plugin_scripts.push_back(std::move(*script));
    if (auto script = plugin->global_api_script()) global_api.push_back(std::move(*script));
  }

  // The client's settings: global API on, prototypes not frozen, custom schemes over http.
  kestu::scripts::WebviewScriptInputs inputs;
  inputs.invoke_initialization_script = *invoke;
  inputs.window_label = kWindowLabel;
  inputs.webview_label = kWebviewLabel;
  inputs.plugin_scripts = plugin_scripts;
  inputs.global_api = true;
  inputs.global_api_scripts = global_api;

  auto plain = kestu::scripts::assemble_initialization_scripts(inputs);
  if (!plain) return die(plain.error());
  inputs.zoom_hotkeys = true;
  auto zoom = kestu::scripts::assemble_initialization_scripts(inputs);
  if (!zoom) return die(zoom.error());
  auto core = kestu::scripts::render_core_script(false);
  if (!core) return die(core.error());

  const nlohmann::json document{
      {"inputs", {{"invoke_key", kInvokeKey}, {"window_label", kWindowLabel}, {"webview_label", kWebviewLabel}}},
      {"webview", to_json(*plain)},
      {"webview_zoom_hotkeys", to_json(*zoom)},
      {"core", *core},
  };
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out << document.dump(1) << '\n';
  if (!out) return die(fmt::format("cannot write {}", argv[1]));
  return 0;
}
