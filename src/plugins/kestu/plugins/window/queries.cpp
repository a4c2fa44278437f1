// The window queries: each waits on its task for the main thread's answer.
#include "kestu/manager/app_manager.hpp"
#include "kestu/plugins/window/support.hpp"

namespace kestu::commands::window_commands {

namespace {

using nlohmann::ordered_json;
namespace wm = runtime::wm;

auto physical = [](const auto& value) { return runtime::encode(value); };
auto monitor = [](const auto& value) { return runtime::encode(value); };

}  // namespace

void add_queries(CommandSet& set) {
  // Registry order: the registry keeps windows by label.
  set.add(command("get_all_windows").async([](const InvokeMessage& m) {
    std::vector<std::string> labels;
    for (const auto& window : m.app.manager().windows.snapshot()) labels.push_back(window.label());
    return labels;
  }));
  set.add(query<wm::ScaleFactor>("scale_factor"));
  set.add(query<wm::InnerPosition>("inner_position", physical));
  set.add(query<wm::OuterPosition>("outer_position", physical));
  set.add(query<wm::InnerSize>("inner_size", physical));
  set.add(query<wm::OuterSize>("outer_size", physical));
  set.add(query<wm::IsFullscreen>("is_fullscreen"));
  set.add(query<wm::IsMinimized>("is_minimized"));
  set.add(query<wm::IsMaximized>("is_maximized"));
  set.add(query<wm::IsFocused>("is_focused"));
  set.add(query<wm::IsDecorated>("is_decorated"));
  set.add(query<wm::IsResizable>("is_resizable"));
  set.add(query<wm::IsMaximizable>("is_maximizable"));
  set.add(query<wm::IsMinimizable>("is_minimizable"));
  set.add(query<wm::IsClosable>("is_closable"));
  set.add(query<wm::IsVisible>("is_visible"));
  set.add(query<wm::IsEnabled>("is_enabled"));
  set.add(query<wm::IsAlwaysOnTop>("is_always_on_top"));
  set.add(query<wm::Title>("title"));
  set.add(query<wm::Theme>("theme", [](runtime::Theme theme) {
    return ordered_json(theme == runtime::Theme::Dark ? "dark" : "light");
  }));
  set.add(query<wm::CurrentMonitor>("current_monitor", monitor));
  set.add(query<wm::PrimaryMonitor>("primary_monitor", monitor));
  set.add(query<wm::AvailableMonitors>("available_monitors", monitor));
  set.add(command("monitor_from_point")
              .arg<Label>("label")
              .arg<double>("x")
              .arg<double>("y")
              .async([](const InvokeMessage& m, Label label, double x, double y) -> Result<ipc::InvokeResponseBody> {
                auto window = addressed_window(m, label);
                if (!window) return std::unexpected(window.error());
                auto found = ask<wm::MonitorFromPoint>(*window, x, y);
                if (!found) return std::unexpected(found.error());
                return ordered_answer(runtime::encode(*found));
              }));
  // The pointer of the whole display, asked of the application; a display that cannot say
  // where the pointer is fails with the runtime's own error.
  set.add(command("cursor_position")
              .arg<Label>("label")
              .async([](const InvokeMessage& m, Label label) -> Result<ipc::InvokeResponseBody> {
                auto window = addressed_window(m, label);
                if (!window) return std::unexpected(window.error());
                auto position = m.app.cursor_position();
                if (!position) return std::unexpected(position.error());
                return ordered_answer(runtime::encode(*position));
              }));
}

}  // namespace kestu::commands::window_commands
