// Calls that end without an ordinary answer, from a real page: a command that takes the call
// and never answers it runs once and leaves the page on the scheme (no postMessage resend); a
// request with a wrong invoke key is finished without a network error; and a command that
// throws is answered with the exception's text over the scheme and over postMessage alike.
#include <fmt/format.h>

#include <atomic>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "kestu/manager/app_manager.hpp"
#include "kestu/dispatch/command.hpp"
#include "kestu/ipc/headers.hpp"
#include "harness/scenario.hpp"

using namespace kestu;
using Json = nlohmann::json;

namespace {

std::atomic<int> unanswered_runs{0};
std::string invoke_key;

std::string invoke(const std::string& cmd) {
  return fmt::format("window.__KESTU_INTERNALS__.invoke({}, {{}})", Json(cmd).dump());
}

void unanswered_call_runs_once(const Webview& main) {
  (void)e2e::eval(main,
                  "window.__unanswered = 'pending'; window.__KESTU_INTERNALS__.invoke('unanswered').then("
                  "() => { window.__unanswered = 'ok' }, () => { window.__unanswered = 'err' }); 1");
  e2e::wait_until([] { return unanswered_runs.load() >= 1; }, "the unanswered command to run");
  // Every later call goes over the scheme: the page did not take the scheme for blocked.
  for (int i = 0; i < 3; ++i) {
    const Json transport = e2e::call(main, invoke("transport"));
    e2e::check(transport == Json{{"ok", "scheme"}}, "a call after the unanswered one went by " + transport.dump());
  }
  e2e::check(unanswered_runs.load() == 1, fmt::format("the unanswered command ran {} times", unanswered_runs.load()));
  e2e::check(e2e::eval_json(main, "window.__unanswered") == "pending", "the unanswered call settled");
}

void wrong_key_is_finished_quietly(const Webview& main) {
  const Json status = e2e::call(
      main,
      "fetch('ipc://localhost/transport', { method: 'POST', body: '{}', headers: { 'Content-Type': "
      "'application/json', 'Kestu-Callback': '1', 'Kestu-Error': '2', 'Kestu-Invoke-Key': 'wrong-key-wrong-key!' } })"
      ".then((r) => [r.status, r.headers.get('Kestu-Response')], (e) => String(e))");
  e2e::check(status == Json{{"ok", {204, nullptr}}}, "a wrong key over the scheme: " + status.dump());
}

void throwing_command_is_answered(const Webview& main) {
  const Json scheme = e2e::call(main, invoke("throws"));
  e2e::check(scheme == Json{{"err", "thrown on purpose"}}, "a throwing command over the scheme: " + scheme.dump());
  (void)e2e::eval(main, fmt::format(
                            "(function () {{ const i = window.__KESTU_INTERNALS__;"
                            " const ok = i.transformCallback((v) => {{ window.__posted = {{ ok: v }} }}, true);"
                            " const err = i.transformCallback((e) => {{ window.__posted = {{ err: e }} }}, true);"
                            " window.ipc.postMessage(JSON.stringify({{ cmd: 'throws', callback: ok, error: err,"
                            " payload: {{}}, options: null, __KESTU_INVOKE_KEY__: {} }})); return 1 }})()",
                            Json(invoke_key).dump()));
  e2e::wait_for_js(main, "window.__posted !== undefined", "the answer to the throwing command over postMessage");
  const Json posted = e2e::eval_json(main, "window.__posted");
  e2e::check(posted == Json{{"err", "thrown on purpose"}}, "a throwing command over postMessage: " + posted.dump());
}

void scenario(const AppHandle& app) {
  auto main = app.get_webview("main");
  e2e::check(main.has_value(), "the web view is registered");
  e2e::wait_for_js(*main, "window.__pageReady === true && window.__KESTU_INTERNALS__ !== undefined", "the page");
  wrong_key_is_finished_quietly(*main);
  unanswered_call_runs_once(*main);
  throwing_command_is_answered(*main);
}

InvokeHandler handler() {
  CommandSet commands;
  // Over the scheme every request header arrives; over postMessage only the option headers.
  commands.add(command("transport").sync([](const InvokeMessage& m) {
    return std::string(ipc::find_header(m.headers, "Kestu-Callback") ? "scheme" : "postMessage");
  }));
  commands.add(command("throws").sync([]() -> int { throw std::runtime_error("thrown on purpose"); }));
  return [commands = std::make_shared<CommandSet>(std::move(commands))](Invoke& invoke) {
    if (invoke.message.command == "unanswered") {
      // Takes the call and lets the resolver go without an answer.
      ++unanswered_runs;
      return true;
    }
    return commands->handle(invoke);
  };
}

}  // namespace

int main() {
  e2e::start_watchdog(std::chrono::seconds(100));
  auto main = e2e::page_window("ipc/local.html");
  auto builder = e2e::ipc_builder(handler(), invoke_key);
  e2e::run_after_ready(std::move(builder), e2e::test_context({main}), scenario);
}
