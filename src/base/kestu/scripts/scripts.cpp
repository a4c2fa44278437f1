/*
 * Fills the embedded script templates with values and returns the finished script or an error
 * text. Each renderer builds its own TemplateValues, and a placeholder without a value fails the
 * render, so the names given here must match those in the embedded sources. The main script is
 * nested: its parts are rendered first and then inserted as code.
 */
#include "kestu/scripts/scripts.hpp"

#include <nlohmann/json.hpp>

#include "kestu/scripts/embedded.hpp"
#include "kestu/scripts/template.hpp"

namespace kestu::scripts {

std::string_view bootstrap_script() { return embedded::bootstrap; }

Rendered render_invoke_initialization_script(std::string_view invoke_key) {
  TemplateValues values;
  // Passed as raw because it is program code; as a JSON value it would reach the page as a string
  // instead of a function.
  values.raw("process_ipc_message_fn", std::string(embedded::process_ipc_message_fn))
      .json("os_name", kOsName)
      .json("fetch_channel_data_command", kFetchChannelDataCommand)
      .json("invoke_key", invoke_key);
  return render(embedded::invoke_initialization, values);
}

Rendered render_metadata_script(std::string_view window_label, std::string_view webview_label) {
  TemplateValues values;
  values.json("current_window_label", window_label).json("current_webview_label", webview_label);
  return render(embedded::metadata, values);
}

Rendered render_core_script(bool use_https_scheme) {
  TemplateValues values;
  values.json("os_name", kOsName).json("protocol_scheme", use_https_scheme ? "https" : "http");
  return render(embedded::core, values);
}

Rendered render_main_script(const MainScriptOptions& options) {
  TemplateValues pattern_values;
  // The double braces make an object with one key, {"pattern":"brownfield"}, not an array.
  pattern_values.json("pattern", nlohmann::json{{"pattern", "brownfield"}});
  auto pattern = render(embedded::pattern, pattern_values);
  if (!pattern) return pattern;

  TemplateValues ipc_values;
  ipc_values.json("isolation_origin", "");
  auto ipc = render(embedded::ipc, ipc_values);
  if (!ipc) return ipc;

  auto core = render_core_script(options.use_https_scheme);
  if (!core) return core;

  TemplateValues event_values;
  event_values.json("listeners_function_name", kListenersFunctionName)
      .json("listeners_object_name", kListenersObjectName);
  auto event = render(embedded::event_delivery, event_values);
  if (!event) return event;

  TemplateValues values;
  // With freezing off the name still gets an empty string, because render treats a missing name as
  // an error but accepts empty code.
  values.raw("freeze_prototype", options.freeze_prototype ? std::string(embedded::freeze_prototype) : std::string())
      .raw("pattern_script", std::move(*pattern))
      .raw("ipc_script", std::move(*ipc))
      .raw("core_script", std::move(*core))
      .raw("event_initialization_script", std::move(*event));
  return render(embedded::main, values);
}

Rendered render_zoom_hotkeys_script() {
  TemplateValues values;
  values.json("os_name", kOsName);
  return render(embedded::zoom_hotkeys, values);
}

}  // namespace kestu::scripts
