// The window command set. Its commands arrive one by one; each addresses the window named by
// `label`, or the calling web view's own window when the label is absent or empty. The
// commands live by concern in window_plugin_queries.cpp, window_plugin_setters.cpp and
// window_plugin_actions.cpp; the page half is the drag-region script.
#include "kestu/plugins/command_plugin.hpp"
#include "kestu/plugins/core_commands.hpp"
#include "kestu/plugins/window/support.hpp"
#include "kestu/manager/app_manager.hpp"
#include "kestu/plugins/window/scripts.hpp"
#include "kestu/util/log.hpp"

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

// A page that listens for its window's close requests answers each one here (the page API does
// so after the page's handler has run); the window goes unless the page prevented it. The
// answer counts only from the page the request was delivered to, so the command needs no right
// beyond the page's own, and gives none: a page cannot destroy a window with it that it was not
// asked about.
Command answer_close_request() {
  return command("internal_answer_close_request")
      .arg<EventId>("id")
      .arg<bool>("prevented")
      .async([](const InvokeMessage& m, EventId id, bool prevented) -> Result<> {
        const auto label = m.app.manager().listeners.close_requests.answer(m.caller_page(), id, prevented);
        if (!label) return {};
        if (auto window = m.app.get_window(*label)) return window->destroy();
        return {};
      });
}

}  // namespace

std::unique_ptr<Plugin> window_plugin() {
  CommandSet set;
  window_commands::add_queries(set);
  window_commands::add_setters(set);
  window_commands::add_actions(set);
  set.add(answer_close_request());
  auto script = plugins::window::scripts::render_drag_region();
  if (!script) util::fatal(util::kInternalFailure);
  return command_plugin("window", std::move(set), std::move(*script));
}

}  // namespace kestu::commands
