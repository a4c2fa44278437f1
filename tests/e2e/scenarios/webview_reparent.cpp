// Moving a web view between windows, and getters that WebKit answers asynchronously. A move
// that cannot be made leaves the view in its window, working, and tells the caller why; a move
// that can is followed by the dispatcher and by the web view's window label, requests sent
// just before it (to the window the view has left) still reach the view, and a window built
// with its web view from configuration neither gives nor takes one. A cookie getter is answered on a worker; on the main
// thread it is refused at once rather than waited for by turning the loop under its caller.
#include <fmt/format.h>
#include <glib.h>

#include <atomic>
#include <memory>

#include "kestu/manager/app_handle.hpp"
#include "kestu/manager/webview.hpp"
#include "kestu/manager/window.hpp"
#include "kestu/manager/webview_builder.hpp"
#include "kestu/manager/window_builder.hpp"
#include "harness/scenario.hpp"

using namespace kestu;
namespace vm = runtime::vm;

namespace {

void still_works(const Webview& webview, std::string_view after) {
  e2e::check(e2e::eval_json(webview, "6 * 7") == nlohmann::json(42),
             fmt::format("the web view no longer evaluates scripts after {}", after));
}

struct MainThreadCookies {
  bool refused = false;
  std::string error;
  // Whether another main-loop callback ran while the getter was being answered.
  bool loop_turned = false;
};

// A web view that native code put into a plain window, moved by the framework's reparent.
void labelled_moves(const AppHandle& app) {
  WindowConfig page;
  page.url = WebviewUrl::custom_protocol("test://localhost/index.html");
  auto holder = WindowBuilder(app, "holder").with_webview(WebviewBuilder("child", page));
  e2e::check(holder && holder->second, "the plain window with its web view was not created");
  e2e::check(!holder->first.created_with_webview(), "a window built natively counts as a web-view window");
  const Webview child = *holder->second;
  e2e::wait_for_js(child, "window.__pageReady === true", "the child page");
  auto dest = WindowBuilder(app, "dest").build();
  auto doomed = WindowBuilder(app, "doomed").build();
  e2e::check(dest && doomed, "the target windows were not created");

  const auto main = app.get_webview("main");
  const auto main_window = app.get_window("main");
  e2e::check(main.has_value(), "no main web view");
  e2e::check(main_window && main_window->created_with_webview(), "the configured window is no web-view window");
  for (const auto& refused : {main->reparent(*dest), child.reparent(*main_window)}) {
    e2e::check(!refused && refused.error().kind() == ErrorKind::CannotReparentWebviewWindow,
               "a move out of or into the configured window was not refused");
  }
  e2e::check(child.window_label() == "holder" && main->window_label() == "main", "a refused move changed a label");

  auto moved = child.reparent(*dest);
  e2e::check(moved.has_value(), "the move into a plain window failed: " + (moved ? "" : moved.error().message()));
  const auto registered = app.get_webview("child");
  e2e::check(registered.has_value(), "the moved web view is no longer registered");
  e2e::check(child.window_label() == "dest" && registered->window_label() == "dest",
             "the window label did not follow the move");
  const auto in_dest = dest->webviews();
  e2e::check(in_dest.size() == 1 && in_dest[0].label() == "child", "the target window does not hold the web view");
  still_works(child, "its move into a plain window");

  // The target goes after it was looked up: the main thread cannot make the move.
  const runtime::WindowId where = child.dispatcher().window_id();
  e2e::check(doomed->destroy().has_value(), "the doomed window could not be destroyed");
  e2e::wait_until([&] { return !app.get_window("doomed"); }, "the doomed window gone");
  auto lost = child.reparent(*doomed);
  e2e::check(!lost && lost.error().runtime_error() &&
                 lost.error().runtime_error()->kind == runtime::ErrorKind::WindowNotFound,
             "a move into a window that has gone answered: " + (lost ? "success" : lost.error().message()));
  e2e::check(child.window_label() == "dest" && child.dispatcher().window_id() == where,
             "a move that failed changed the web view's window");
  still_works(child, "a move into a window that had gone");
}

void scenario(const AppHandle& app) {
  labelled_moves(app);
  const auto main = app.get_webview("main");
  e2e::check(main.has_value(), "no main web view");
  const auto& dispatcher = main->dispatcher();
  e2e::wait_for_js(*main, "window.__pageReady === true", "the page");
  const runtime::WindowId home = dispatcher.window_id();

  // A window that does not exist: the view stays.
  auto missing = dispatcher.reparent(9999);
  e2e::check(!missing, "a move to a window that does not exist succeeded");
  e2e::check(missing.error().kind == runtime::ErrorKind::WindowNotFound,
             "a move to a missing window answered: " + missing.error().message());
  e2e::check(dispatcher.window_id() == home, "the dispatcher followed a move that failed");
  still_works(*main, "a move to a missing window");

  // A window that exists: the view goes there and the dispatcher follows it.
  auto bare = WindowBuilder(app, "bare").build();
  e2e::check(bare.has_value(), "the bare window was not created");
  const runtime::WindowId target = bare->dispatcher().window_id();
  auto moved = dispatcher.reparent(target);
  e2e::check(moved.has_value(), "the move to an existing window failed: " + (moved ? "" : moved.error().message()));
  e2e::check(dispatcher.window_id() == target, "the dispatcher did not follow the move");
  still_works(*main, "its move");

  // A sender that read the view's window just before the move: its requests still reach the
  // view, which the main thread finds by its id alone.
  const auto stale = [&](auto request) {
    return runtime::Message{runtime::msg::Webview{home, dispatcher.webview_id(), std::move(request)}};
  };
  auto url = runtime::request_and_wait<vm::Url>(*dispatcher.context(), stale);
  e2e::check(url && url->starts_with("test://localhost/"),
             "a getter sent to the window the view had left answered " + (url ? *url : url.error().message()));
  auto [script_tx, script_rx] = util::oneshot::channel<std::string>();
  auto script_sender = std::make_shared<decltype(script_tx)>(std::move(script_tx));
  e2e::check(dispatcher.context()
                 ->post(stale(vm::EvaluateScriptWithCallback{"6 * 7", [script_sender](std::string result) {
                          script_sender->send(std::move(result));
                        }}))
                 .has_value(),
             "a script for the view could not be posted");
  e2e::check(script_rx.recv() == "42", "a script sent to the window the view had left was not run");

  auto cookies = dispatcher.get<vm::Cookies>();
  e2e::check(cookies.has_value(), "cookies from a worker: " + (cookies ? "" : cookies.error().message()));

  auto [tx, rx] = util::oneshot::channel<MainThreadCookies>();
  auto sender = std::make_shared<decltype(tx)>(std::move(tx));
  (void)app.run_on_main_thread([sender, dispatcher] {
    auto turned = std::make_shared<std::atomic<bool>>(false);
    auto* flag = new std::shared_ptr<std::atomic<bool>>(turned);
    g_idle_add_full(
        G_PRIORITY_HIGH,
        +[](gpointer p) -> gboolean {
          (**static_cast<std::shared_ptr<std::atomic<bool>>*>(p)) = true;
          return G_SOURCE_REMOVE;
        },
        flag, +[](gpointer p) { delete static_cast<std::shared_ptr<std::atomic<bool>>*>(p); });
    auto answer = dispatcher.get<vm::Cookies>();
    MainThreadCookies result;
    result.refused = !answer;
    if (!answer) result.error = answer.error().message();
    result.loop_turned = *turned;
    sender->send(std::move(result));
  });
  auto on_main = rx.recv();
  e2e::check(on_main.has_value(), "the main-thread task never answered");
  e2e::check(!on_main->loop_turned, "the main loop turned inside a getter called from a task");
  e2e::check(on_main->refused, "cookies on the main thread were answered by waiting for them");
  e2e::check(on_main->error == "failed to receive message from webview", "the refusal read: " + on_main->error);
  still_works(*main, "the refused getter");
}

}  // namespace

int main() {
  e2e::start_watchdog();
  auto config = e2e::page_window("index.html");
  auto builder = e2e::page_builder();
  e2e::run_after_ready(std::move(builder), e2e::test_context({config}), scenario);
}
