// Calls from real pages through the bridge: greet from a local page and refused from a remote
// one, a command name that needs encoding, a plugin that does not exist, a large answer on
// both transports, 10,000 calls at once, a wrong invoke key that is never answered nor shown,
// and a page whose scheme fetches fail falling back to postMessage once.
#include <unistd.h>

#include <fmt/format.h>

#include <atomic>
#include <cstdio>
#include <optional>

#include <nlohmann/json.hpp>

#include "kestu/acl/authority.hpp"
#include "kestu/manager/app_manager.hpp"
#include "kestu/dispatch/command.hpp"
#include "kestu/plugins/global_api.hpp"
#include "harness/scenario.hpp"
#include "tovra/commands.hpp"

using namespace kestu;
using Json = nlohmann::json;

namespace {

constexpr const char* kGreeting = "Hello, Ada! You've been greeted from C++!";
constexpr const char* kSpacedCommand = "spaced name/\xc3\xbc?#%|x";

std::string invoke_key;
std::optional<e2e::StderrCapture> captured;

using e2e::call;

std::string invoke(const std::string& cmd, const Json& args) {
  return fmt::format("window.__KESTU_INTERNALS__.invoke({}, {})", Json(cmd).dump(), args.dump());
}

void expect_answer(const Json& got, const Json& expected, std::string_view what) {
  e2e::check(got == expected, fmt::format("{}: got {}, expected {}", what, got.dump(), expected.dump()));
}

// Posts one message straight to the message channel with the given key, with callbacks that
// record what reaches them under window[<name>].
std::string post_raw(const std::string& name, const std::string& cmd, const Json& payload, const std::string& key) {
  return fmt::format(
      "(function(){{ const cb = window.__KESTU_INTERNALS__.transformCallback((v) => {{ window['{0}'] = {{ ok: v }}; }}, true);"
      " const err = window.__KESTU_INTERNALS__.transformCallback((e) => {{ window['{0}'] = {{ err: e }}; }}, true);"
      " window.ipc.postMessage(JSON.stringify({{ cmd: {1}, callback: cb, error: err, payload: {2}, options: null,"
      " __KESTU_INVOKE_KEY__: {3} }})); return 1; }})()",
      name, Json(cmd).dump(), payload.dump(), Json(key).dump());
}

void local_page(const Webview& main) {
  e2e::wait_for_js(main, "window.__pageReady === true && window.__KESTU_INTERNALS__ !== undefined", "the local page");

  expect_answer(call(main, invoke("greet", {{"name", "Ada"}})), {{"ok", kGreeting}}, "greet");
  expect_answer(call(main, invoke("greet", Json::object())),
                {{"err", "invalid args `name` for command `greet`: command greet missing required key name"}},
                "greet without a name");
  expect_answer(call(main, invoke(kSpacedCommand, Json::object())), {{"ok", kSpacedCommand}}, "an encoded command name");
  expect_answer(call(main, invoke("plugin:nope|run", Json::object())), {{"err", "plugin nope not found"}},
                "a plugin that does not exist");
  expect_answer(call(main, invoke("no_such_command", Json::object())),
                {{"err", "Command no_such_command not allowed by ACL"}}, "an unlisted command under an app manifest");

  const Json big = call(main, invoke("big", Json::object()));
  e2e::check(big.contains("ok") && big["ok"].size() == 5000 && big["ok"][4999] == 4999,
             "the large answer over the scheme: " + big.dump().substr(0, 200));

  // All at once: each answer must be the one for its own name.
  const Json many = call(main,
                         "Promise.all(Array.from({ length: 10000 }, (_, i) => window.__KESTU_INTERNALS__.invoke('greet',"
                         " { name: 'n' + i }))).then((all) => all.filter((v, i) => v === `Hello, n${i}! You've been "
                         "greeted from C++!`).length)");
  expect_answer(many, {{"ok", 10000}}, "10,000 concurrent calls");

  // Over the message channel: a large answer is parked and fetched over the scheme.
  (void)e2e::eval(main, post_raw("__bigPosted", "big", Json::object(), invoke_key));
  e2e::wait_for_js(main, "window.__bigPosted !== undefined", "the large answer over postMessage");
  e2e::check(e2e::eval(main, "window.__bigPosted.ok.length") == "5000", "the parked answer did not arrive whole");

  // A wrong key is dropped; the call posted after it is answered, so the first was handled.
  (void)e2e::eval(main, post_raw("__wrongKey", "greet", {{"name", "Eve"}}, "wrong-key-wrong-key!"));
  (void)e2e::eval(main, post_raw("__rightKey", "greet", {{"name", "Ada"}}, invoke_key));
  e2e::wait_for_js(main, "window.__rightKey !== undefined", "the call after the wrong key");
  e2e::check(e2e::eval(main, "window.__rightKey.ok") == Json(kGreeting).dump(), "the right key's answer");
  e2e::check(e2e::eval(main, "window.__wrongKey === undefined") == "true", "a call with a wrong key was answered");
}

void blocked_page(const Webview& blocked) {
  e2e::wait_for_js(blocked, "window.__pageReady === true && window.__KESTU_INTERNALS__ !== undefined",
                   "the blocked page");
  for (int i = 0; i < 3; ++i) expect_answer(call(blocked, invoke("greet", {{"name", "Ada"}})), {{"ok", kGreeting}}, "greet over postMessage");
  const Json big = call(blocked, invoke("big", Json::object()));
  e2e::check(big.contains("ok") && big["ok"].size() == 5000, "the large answer when the scheme is blocked");
  e2e::check(e2e::eval(blocked, "window.__fetchCalls") == "1", "the page tried the scheme more than once");
}

void remote_page(const Webview& main) {
  const int port = e2e::serve_directory(e2e::pages_dir());
  (void)main.dispatcher().set(runtime::vm::Navigate{fmt::format("http://127.0.0.1:{}/ipc/remote.html", port)});
  e2e::wait_for_js(main, "location.protocol === 'http:' && window.__pageReady === true", "the remote page");
  expect_answer(call(main, invoke("greet", {{"name", "Ada"}})), {{"err", "Command greet not allowed by ACL"}},
                "greet from a remote page");
  // The channel fetch is never refused by the access table.
  expect_answer(call(main, invoke("plugin:__KESTU_CHANNEL__|fetch", Json::object())),
                {{"err", "missing channel id header"}}, "the channel fetch from a remote page");
}

void scenario(const AppHandle& app) {
  auto main = app.get_webview("main");
  auto blocked = app.get_webview("blocked");
  e2e::check(main && blocked, "both web views are registered");
  local_page(*main);
  blocked_page(*blocked);
  remote_page(*main);

  // The mismatch was reported, and nothing written anywhere shows the key.
  const std::string err = captured->finish();
  std::fputs(err.c_str(), stderr);
  e2e::check(err.find("__KESTU_INVOKE_KEY__") != std::string::npos, "no line named the invoke key");
  e2e::check(err.find(invoke_key) == std::string::npos, "the invoke key was written to standard error");

}

std::shared_ptr<RuntimeAuthority> access_table() {
  ResolvedTable table;
  for (const char* cmd : {"greet", kSpacedCommand, "big", "plugin:nope|run"}) {
    auto entry = ResolvedCommand::make(ExecutionContext::local(), {"main", "blocked"}, {});
    if (!entry) e2e::fail(entry.error().message());
    table.allowed_commands[cmd].push_back(std::move(*entry));
  }
  // Local application commands are checked too, so the table decides for both origins.
  table.has_app_manifest = true;
  return std::make_shared<RuntimeAuthority>(std::map<std::string, acl::Manifest>{}, std::move(table));
}

InvokeHandler handler() {
  CommandSet extra;
  extra.add(command(kSpacedCommand).sync([](const InvokeMessage& m) { return m.command; }));
  extra.add(command("big").sync([] {
    Json all = Json::array();
    for (int i = 0; i < 5000; ++i) all.push_back(i);
    return all;
  }));
  return [extra = std::make_shared<CommandSet>(std::move(extra))](Invoke& invoke) {
    return tovra::handle_command(invoke) || extra->handle(invoke);
  };
}

}  // namespace

int main() {
  e2e::start_watchdog();
  // Standard error goes to a file until the end, where it is checked for the key and shown.
  captured.emplace();

  auto main = e2e::page_window("ipc/local.html");
  WindowConfig blocked;
  blocked.label = "blocked";
  blocked.url = WebviewUrl::custom_protocol("test://localhost/ipc/blocked.html");

  auto builder = e2e::ipc_builder(handler(), invoke_key);
  auto ctx = e2e::test_context({main, blocked});
  e2e::with_global_api(ctx);
  ctx.runtime_authority = access_table();
  e2e::run_after_ready(std::move(builder), std::move(ctx), scenario);
}
