#pragma once
// Webview::on_message: one parsed call from a page, from its origin and invoke key through
// the access check to the plugin or application handler that answers it.
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "kestu/manager/app_handle.hpp"
#include "kestu/ipc/scheme.hpp"
#include "kestu/ipc/types.hpp"
#include "kestu/manager/webview.hpp"

namespace kestu {

class Invoke;

// The lock the runtime authority lives behind; held only while access is resolved or scopes
// are decoded, never while a command runs.
[[nodiscard]] std::unique_lock<std::mutex> lock_runtime_authority();

// `plugin:<name>|<command>` split at the first "|"; the command is empty without one.
struct PluginCommand {
  std::string_view plugin;
  std::string_view command;
};
// Absent for a name without the "plugin:" prefix (an application command); pieces after a second "|" are dropped.
[[nodiscard]] std::optional<PluginCommand> split_plugin_command(std::string_view command);

// Whether the access table must allow the call: plugin commands, remote pages, and every
// command once the application has its own manifest, but never the channel fetch.
[[nodiscard]] bool access_check_applies(std::string_view command, bool is_plugin, bool is_remote,
                                        bool has_app_manifest);

// The responder is called at most once, from whichever thread answers; it is released
// unanswered when the invoke key does not match. `page` is the web view's document that sent
// the request, read when it came in; absent, the one shown now.
void on_message(const AppHandle& app, const Webview& webview, ipc::InvokeRequest request,
                ipc::InvokeResponder responder, std::optional<std::uint64_t> page = std::nullopt);

// Hands the call to the first plugin of that name, under the plugin store lock. Without
// one the call is answered "plugin {} not found" and counts as taken.
bool extend_api(AppManager& manager, std::string_view plugin, Invoke& invoke);

}  // namespace kestu
