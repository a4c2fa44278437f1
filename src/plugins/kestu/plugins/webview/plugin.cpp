// The web-view command set. Each command addresses the web view named by `label`, or the
// calling web view when the label is absent or empty; every effect is a request to the main
// thread, every answer a read of the registry or the main thread's reply.
#include "kestu/manager/page_life.hpp"
#include "kestu/plugins/command_plugin.hpp"
#include "kestu/plugins/core_commands.hpp"
#include "kestu/plugins/window/codec.hpp"
#include "kestu/dispatch/command.hpp"
#include "kestu/manager/window_builder.hpp"

namespace kestu::commands {

namespace {

namespace vm = runtime::vm;
using Label = std::optional<std::string>;

Result<Webview> addressed_webview(const InvokeMessage& m, const Label& label) {
  if (!label || label->empty()) return m.webview;
  auto webview = m.app.get_webview(*label);
  if (!webview) return fail(ErrorKind::WebviewNotFound);
  return std::move(*webview);
}

// A request without an answer to the addressed web view.
template <class Request, class... Value>
Command request(std::string name, std::optional<std::string> value_key = std::nullopt) {
  if constexpr (sizeof...(Value) == 0) {
    return command(std::move(name)).arg<Label>("label").async([](const InvokeMessage& m, Label label) -> Result<> {
      auto webview = addressed_webview(m, label);
      if (!webview) return std::unexpected(webview.error());
      return from_runtime(webview->dispatcher().set(Request{}));
    });
  } else {
    return command(std::move(name))
        .arg<Label>("label")
        .template arg<Value...>(std::move(*value_key))
        .async([](const InvokeMessage& m, Label label, Value... value) -> Result<> {
          auto webview = addressed_webview(m, label);
          if (!webview) return std::unexpected(webview.error());
          return from_runtime(webview->dispatcher().set(Request{std::move(value)...}));
        });
  }
}

// A query answered by the main thread, waited for on the command's worker.
template <class Request>
Command query(std::string name) {
  return command(std::move(name))
      .arg<Label>("label")
      .async([](const InvokeMessage& m, Label label) -> Result<nlohmann::ordered_json> {
        auto webview = addressed_webview(m, label);
        if (!webview) return std::unexpected(webview.error());
        auto answer = from_runtime(webview->dispatcher().get<Request>());
        if (!answer) return std::unexpected(answer.error());
        return runtime::encode(*answer);
      });
}

nlohmann::ordered_json webview_refs(const AppManager& manager) {
  auto refs = nlohmann::ordered_json::array();
  for (const auto& webview : manager.webviews.snapshot())
    refs.push_back(nlohmann::ordered_json{{"windowLabel", webview.window_label()}, {"label", webview.label()}});
  return refs;
}

// The registry entry goes only once the close is on its way, so a close that cannot be sent
// leaves the web view registered and working, as it still is.
Result<> close_webview(const Webview& webview, AppManager& manager) {
  if (auto sent = webview.dispatcher().set(vm::Close{}); !sent) return from_runtime(std::move(sent));
  if (manager.webviews.remove_if_same(webview.label(), webview.dispatcher().webview_id()))
    webview_gone(manager, webview);
  return {};
}

}  // namespace

std::unique_ptr<Plugin> webview_plugin() {
  CommandSet set;
  set.add(command("get_all_webviews").async([](const InvokeMessage& m) { return webview_refs(m.app.manager()); }));
  // A second web view inside one window is not available in this build.
  set.add(command("create_webview").async([]() -> Result<> { return fail(ErrorKind::UnstableFeatureNotSupported); }));
  set.add(command("create_webview_window")
              .arg<nlohmann::json>("options")
              .async([](const InvokeMessage& m, const nlohmann::json& options) -> Result<> {
                auto config = parse_window_config(options);
                if (!config) return fail(Error::invalid_args("create_webview_window", "options", std::move(config.error())));
                auto created = build_configured_window(m.app, *config);
                if (!created) return std::unexpected(created.error());
                return {};
              }));
  set.add(query<vm::Position>("webview_position"));
  set.add(query<vm::Size>("webview_size"));
  set.add(request<vm::SetSize, runtime::Size>("set_webview_size", "value"));
  set.add(request<vm::SetPosition, runtime::Position>("set_webview_position", "value"));
  set.add(request<vm::SetFocus>("set_webview_focus"));
  set.add(request<vm::SetAutoResize, bool>("set_webview_auto_resize", "value"));
  set.add(request<vm::SetZoom, double>("set_webview_zoom", "value"));
  set.add(request<vm::SetBackgroundColor, std::optional<runtime::Color>>("set_webview_background_color", "value"));
  set.add(request<vm::Show>("webview_show"));
  set.add(request<vm::Hide>("webview_hide"));
  set.add(request<vm::Print>("print"));
  // Answers once the data is gone, so a page may rely on it when the promise settles.
  set.add(command("clear_all_browsing_data").arg<Label>("label").async([](const InvokeMessage& m, Label label) -> Result<> {
    auto webview = addressed_webview(m, label);
    if (!webview) return std::unexpected(webview.error());
    return from_runtime(webview->dispatcher().get<vm::ClearAllBrowsingData>());
  }));
  set.add(command("webview_close").arg<Label>("label").async([](const InvokeMessage& m, Label label) -> Result<> {
    auto webview = addressed_webview(m, label);
    if (!webview) return std::unexpected(webview.error());
    return close_webview(*webview, m.app.manager());
  }));
  set.add(command("reparent")
              .arg<Label>("label")
              .arg<std::string>("window")
              .async([](const InvokeMessage& m, Label label, const std::string& window) -> Result<> {
                auto webview = addressed_webview(m, label);
                if (!webview) return std::unexpected(webview.error());
                auto target = m.app.get_window(window);
                if (!target) return fail(ErrorKind::WindowNotFound);
                return webview->reparent(*target);
              }));
  return command_plugin("webview", std::move(set));
}

}  // namespace kestu::commands
