// The window command set. Its commands arrive one by one; each addresses the window named by
// `label`, or the calling web view's own window when the label is absent or empty.
#include "core/commands/command_plugin.hpp"
#include "core/commands/core_commands.hpp"
#include "core/dispatch/command.hpp"
#include "util/log.hpp"

namespace kestu::commands {

namespace {

Result<Window> addressed_window(const InvokeMessage& m, const std::optional<std::string>& label) {
  const std::string& wanted = label && !label->empty() ? *label : m.webview.window_label();
  auto window = m.app.get_window(wanted);
  if (!window) return fail(ErrorKind::WindowNotFound);
  return std::move(*window);
}

}  // namespace

std::unique_ptr<Plugin> window_plugin() {
  CommandSet set;
  set.add(command("close").arg<std::optional<std::string>>("label").async(
      [](const InvokeMessage& m, std::optional<std::string> label) -> Result<> {
        auto window = addressed_window(m, label);
        if (!window) return std::unexpected(window.error());
        return window->close();
      }));
  set.add(command("destroy").arg<std::optional<std::string>>("label").async(
      [](const InvokeMessage& m, std::optional<std::string> label) -> Result<> {
        auto window = addressed_window(m, label);
        if (!window) return std::unexpected(window.error());
        return window->destroy();
      }));
  return command_plugin("window", std::move(set));
}

}  // namespace kestu::commands
