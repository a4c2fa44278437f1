#pragma once
// Renders the page-side scripts that every web view receives, from the
// embedded sources and the values each one needs.
#include <expected>
#include <string>
#include <string_view>

namespace kestu::scripts {

inline constexpr std::string_view kOsName = "linux";
inline constexpr std::string_view kPathSeparator = "/";
inline constexpr std::string_view kPathDelimiter = ":";
inline constexpr std::string_view kFetchChannelDataCommand = "plugin:__KESTU_CHANNEL__|fetch";
// The page globals through which the event bus delivers events and keeps the
// page's listener entries.
inline constexpr std::string_view kListenersFunctionName = "__internal_unstable_listeners_function_id__";
inline constexpr std::string_view kListenersObjectName = "__internal_unstable_listeners_object_id__";

using Rendered = std::expected<std::string, std::string>;

// Marks the page and creates window.__KESTU_INTERNALS__; needs no values.
[[nodiscard]] std::string_view bootstrap_script();

// The IPC sender, rendered once per process with its invoke key.
[[nodiscard]] Rendered render_invoke_initialization_script(std::string_view invoke_key);

// __KESTU_INTERNALS__.metadata for one web view.
[[nodiscard]] Rendered render_metadata_script(std::string_view window_label, std::string_view webview_label);

struct MainScriptOptions {
  bool freeze_prototype = false;
  // The web view serves its custom schemes as https instead of http.
  bool use_https_scheme = false;
};

// The callback registry and invoke client (part of the main script).
[[nodiscard]] Rendered render_core_script(bool use_https_scheme);

// Pattern, IPC, callback registry and invoke, and the event delivery function.
[[nodiscard]] Rendered render_main_script(const MainScriptOptions& options);

// Keyboard and wheel zoom (for web views with zoom hotkeys enabled).
[[nodiscard]] Rendered render_zoom_hotkeys_script();


}  // namespace kestu::scripts
