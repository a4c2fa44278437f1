// The window command set. Its commands arrive one by one; each addresses the window named by
// `label`, or the calling web view's own window when the label is absent or empty. The
// commands live by concern in window_plugin_queries.cpp, window_plugin_setters.cpp and
// window_plugin_actions.cpp; the page half is the drag-region script.
#include "core/commands/command_plugin.hpp"
#include "core/commands/core_commands.hpp"
#include "core/commands/window_plugin_support.hpp"
#include "core/app/app_manager.hpp"
#include "core/event/close_requests.hpp"
#include "core/scripts/scripts.hpp"
#include "util/log.hpp"

namespace kestu::commands {

namespace window_commands {

Result<Window> addressed_window(const InvokeMessage& m, const Label& label) {
  const std::string& wanted = label && !label->empty() ? *label : m.webview.window_label();
  auto window = m.app.get_window(wanted);
  if (!window) return fail(ErrorKind::WindowNotFound);
  return std::move(*window);
}

Result<ipc::InvokeResponseBody> ordered_answer(const nlohmann::ordered_json& value) {
  try {
    return ipc::InvokeResponseBody::json(value.dump());
  } catch (const nlohmann::json::exception& e) {
    return fail(Error::other(e.what()));
  }
}

}  // namespace window_commands

namespace {

// A page that listens for its window's close requests answers each one through the event bus
// (the page API does so after the page's handler has run); the window goes unless the page
// prevented it. The page needs no permission beyond the event ones it listened with.
std::expected<void, std::string> listen_for_close_answers(const AppHandle& app, const PluginApi&) {
  // The listener lives in the manager's own bus, so it holds the manager weakly.
  std::weak_ptr<AppManager> weak = app.manager_ptr();
  auto runtime = app.runtime_handle();
  auto listened = app.listen(std::string(kCloseRequestAnswerEvent), EventTarget::any(), [weak, runtime](const Event& event) {
    auto manager = weak.lock();
    if (!manager) return;
    const auto answer = nlohmann::json::parse(event.payload, nullptr, false);
    if (!answer.is_object()) return;
    auto id = ipc::decode<EventId>(answer.value("id", nlohmann::json()));
    auto prevented = ipc::decode<bool>(answer.value("prevented", nlohmann::json()));
    if (!id || !prevented) return;
    const auto label = manager->listeners.close_requests.answer(*id, *prevented);
    if (!label) return;
    if (auto window = AppHandle(manager, runtime).get_window(*label)) (void)window->destroy();
  });
  if (!listened) return std::unexpected(listened.error().message());
  return {};
}

}  // namespace

std::unique_ptr<Plugin> window_plugin() {
  CommandSet set;
  window_commands::add_queries(set);
  window_commands::add_setters(set);
  window_commands::add_actions(set);
  auto script = scripts::render_drag_region_script();
  if (!script) util::fatal(util::kInternalFailure);
  return command_plugin("window", std::move(set), std::move(*script), listen_for_close_answers);
}

}  // namespace kestu::commands
