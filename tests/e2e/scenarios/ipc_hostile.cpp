// Load, fault and hostile calls from a real page: 20,000 calls over both transports at once,
// each answered exactly once with its own answer; a main thread kept busy for two seconds
// while a thousand calls queue behind it, answered in order; arguments nested far past the
// depth limit on both transports, refused as arguments; raw scheme requests with missing,
// malformed and oversized headers and bodies, each refused with its exact text. The program
// answers a plain call after all of it, and in all of the run's output at trace level (the
// web process's too) the invoke key never appears.
#include <unistd.h>

#include <fmt/format.h>

#include <cstdio>
#include <optional>
#include <cstdlib>

#include <chrono>
#include <thread>

#include <nlohmann/json.hpp>

#include "kestu/acl/authority.hpp"
#include "kestu/dispatch/command.hpp"
#include "kestu/ipc/json_decode.hpp"
#include "harness/scenario.hpp"

using namespace kestu;
using Json = nlohmann::json;

namespace {

std::string invoke_key;
std::optional<e2e::StderrCapture> captured;

void expect(const Json& got, const Json& expected, std::string_view what) {
  e2e::check(got == expected, fmt::format("{}: got {}, expected {}", what, got.dump().substr(0, 300), expected.dump()));
}

// Page-side helper: posts one raw message whose answer lands in window.__answers[slot]; a
// second answer to the same call would be counted in window.__twice.
constexpr const char* kPostHelper = R"(
window.__answers = {}; window.__twice = 0;
window.__post = (slot, cmd, payloadText) => {
  const record = (kind) => window.__KESTU_INTERNALS__.transformCallback((v) => {
    if (slot in window.__answers) window.__twice++; else window.__answers[slot] = { [kind]: v };
  }, false);
  const ok = record('ok'), err = record('err');
  window.ipc.postMessage('{"cmd":' + JSON.stringify(cmd) + ',"callback":' + ok + ',"error":' + err +
    ',"payload":' + payloadText + ',"options":null,"__KESTU_INVOKE_KEY__":' + JSON.stringify(window.__key) + '}');
};
window.__raw = (path, headers, body, method) => fetch('ipc://localhost/' + path, { method: method || 'POST', headers, body })
  .then((r) => r.text().then((t) => ({ status: r.status, response: r.headers.get('Kestu-Response'), text: t })));
1)";

void load(const Webview& page) {
  // Half over the scheme, half over the message channel, all in flight together; the last
  // message-channel call is a sentinel, answered after every earlier message.
  const Json mixed = e2e::call(page, R"((async () => {
    const scheme = Array.from({ length: 10000 }, (_, i) => window.__KESTU_INTERNALS__.invoke('seq', { i }));
    for (let i = 0; i < 10000; ++i) window.__post('p' + i, 'seq', '{"i":' + i + '}');
    const answers = await Promise.all(scheme);
    return answers.every((v, i) => v === i);
  })())");
  expect(mixed, {{"ok", true}}, "10,000 calls over the scheme, each with its own answer");
  (void)e2e::eval(page, "window.__post('sentinel', 'seq', '{\"i\":-1}'), 1");
  e2e::wait_for_js(page, "'sentinel' in window.__answers", "the sentinel after 10,000 posted calls");
  expect(e2e::eval_json(page, R"((() => {
    let right = 0;
    for (let i = 0; i < 10000; ++i) if (window.__answers['p' + i] && window.__answers['p' + i].ok === i) right++;
    return [right, window.__twice];
  })())"),
         Json::array({10000, 0}), "10,000 posted calls answered once each with their own answer");
}

void busy_main_thread(const Webview& page) {
  // "busy" holds the main thread for two seconds; the thousand calls posted behind it wait
  // and are answered in the order they were posted.
  (void)e2e::eval(page, R"((() => {
    window.__order = [];
    window.__post('busy', 'busy', '{}');
    for (let i = 0; i < 1000; ++i) {
      const ok = window.__KESTU_INTERNALS__.transformCallback((v) => window.__order.push(v), true);
      window.ipc.postMessage(JSON.stringify({ cmd: 'seq', callback: ok, error: ok, payload: { i }, options: null,
        __KESTU_INVOKE_KEY__: window.__key }));
    }
    return 1;
  })())");
  e2e::wait_for_js(page, "window.__order.length === 1000", "the thousand calls behind the busy one");
  expect(e2e::eval_json(page, "[window.__answers.busy, window.__order.every((v, i) => v === i)]"),
         Json::array({{{"ok", "done"}}, true}), "the busy call and the calls behind it, in order");
}

void deep_arguments(const Webview& page) {
  const std::string refused = Error::invalid_args("echo", "value",
                                                  fmt::format("invalid value: arrays and objects nested deeper than {} levels",
                                                              ipc::kMaxJsonDepth))
                                  .message();
  const std::string deep = "'[' .repeat(100000) + ']'.repeat(100000)";
  expect(e2e::call(page, fmt::format(R"(window.__raw('echo', {{ 'Content-Type': 'application/json', 'Kestu-Callback': '1',
      'Kestu-Error': '2', 'Kestu-Invoke-Key': window.__key }}, '{{"value":' + {} + '}}'))", deep)),
         {{"ok", {{"status", 200}, {"response", "error"}, {"text", Json(refused).dump()}}}},
         "a deeply nested argument over the scheme");
  (void)e2e::eval(page, fmt::format("window.__post('deep', 'echo', '{{\"value\":' + {} + '}}'), 1", deep));
  e2e::wait_for_js(page, "'deep' in window.__answers", "the deeply nested argument over postMessage");
  expect(e2e::eval_json(page, "window.__answers.deep"), {{"err", refused}}, "a deeply nested argument over postMessage");
  // At the limit it is still an argument like any other.
  const Json at_limit = e2e::call(page, fmt::format("window.__KESTU_INTERNALS__.invoke('echo', {{ value: JSON.parse('[' .repeat({0}) + ']'.repeat({0})) }}).then((v) => JSON.stringify(v).length)",
                                                    ipc::kMaxJsonDepth - 1));
  expect(at_limit, {{"ok", 2 * (ipc::kMaxJsonDepth - 1)}}, "a value within the limit");
}

// The JSON reader's own text for `text`, which the scheme answers a malformed body with.
std::string json_reader_error(const std::string& text) {
  try {
    const Json parsed = Json::parse(text);
  } catch (const Json::exception& e) {
    return e.what();
  }
  return "parsed";
}

void raw_requests(const Webview& page) {
  struct Case {
    std::string what;
    std::string headers;  // a JavaScript object literal; window.__key is the right key
    std::string body;     // a JavaScript expression
    Json expected;        // [status, text]
    std::string method = "POST";
  };
  const std::string ids = "'Kestu-Callback': '1', 'Kestu-Error': '2'";
  const std::string json = "'Content-Type': 'application/json'";
  const Case cases[] = {
      {"no key", fmt::format("{{ {}, {} }}", json, ids), "'{}'", {500, "missing Kestu-Invoke-Key header"}},
      {"no callback", fmt::format("{{ {}, 'Kestu-Error': '2', 'Kestu-Invoke-Key': window.__key }}", json), "'{}'",
       {500, "missing Kestu-Callback header"}},
      {"a callback that is not a number", fmt::format("{{ {}, 'Kestu-Callback': '1e3', 'Kestu-Error': '2', 'Kestu-Invoke-Key': window.__key }}", json),
       "'{}'", {500, "Kestu callback header value must be a numeric string"}},
      {"an error id past 32 bits", fmt::format("{{ {}, 'Kestu-Callback': '1', 'Kestu-Error': '4294967296', 'Kestu-Invoke-Key': window.__key }}", json),
       "'{}'", {500, "Kestu error header value must be a numeric string"}},
      {"a content type with parameters", fmt::format("{{ 'Content-Type': 'application/json; charset=utf-8', {}, 'Kestu-Invoke-Key': window.__key }}", ids),
       "'{}'", {500, "content type application/json; charset=utf-8 is not implemented"}},
      {"a malformed content type", fmt::format("{{ 'Content-Type': 'application/', {}, 'Kestu-Invoke-Key': window.__key }}", ids), "'{}'",
       {500, "unknown content type"}},
      {"another method", fmt::format("{{ {}, {}, 'Kestu-Invoke-Key': window.__key }}", json, ids), "undefined",
       {405, "only POST and OPTIONS are allowed"}, "PUT"},
      {"a body that is not JSON", fmt::format("{{ {}, {}, 'Kestu-Invoke-Key': window.__key }}", json, ids),
       "'{\"value\": [1, 2'", {500, json_reader_error(R"({"value": [1, 2)")}},
      {"a huge header next to the right key", fmt::format("{{ {}, {}, 'Kestu-Invoke-Key': window.__key, 'X-Big': 'x'.repeat(60000) }}", json, ids),
       "'{\"value\": 7}'", {200, "7"}},
      {"a large body", fmt::format("{{ {}, {}, 'Kestu-Invoke-Key': window.__key }}", json, ids),
       "'{\"value\": \"' + 'y'.repeat(4 << 20) + '\"}'", {200, "4194304"}},
  };
  for (const auto& c : cases) {
    const std::string script = fmt::format("window.__raw('echo', {}, {}, '{}').then((r) => [r.status, r.text.length > 1000 ? String(r.text.length) : r.text])",
                                           c.headers, c.body, c.method);
    expect(e2e::call(page, script), {{"ok", c.expected}}, c.what);
  }
}

void scenario(const AppHandle& app) {
  auto page = app.get_webview("main");
  e2e::check(page.has_value(), "the web view is registered");
  e2e::wait_for_js(*page, "window.__pageReady === true && window.__KESTU_INTERNALS__ !== undefined", "the page");
  (void)e2e::eval(*page, fmt::format("window.__key = {}; {}", Json(invoke_key).dump(), kPostHelper));
  load(*page);
  busy_main_thread(*page);
  deep_arguments(*page);
  raw_requests(*page);
  // A wrong key is dropped and reported without the right one; the call after it shows the
  // first was handled.
  (void)e2e::eval(*page, fmt::format("(() => {{ const k = window.__key; window.__key = {}; window.__post('wrong', 'seq', '{{\"i\":1}}');"
                                     " window.__key = k; window.__post('after', 'seq', '{{\"i\":2}}'); return 1; }})()",
                                     Json(std::string(invoke_key.size(), 'x')).dump()));
  e2e::wait_for_js(*page, "'after' in window.__answers", "the call posted after the wrong key");
  e2e::check(e2e::eval(*page, "'wrong' in window.__answers") == "false", "a call with a wrong key was answered");
  expect(e2e::call(*page, "window.__KESTU_INTERNALS__.invoke('seq', { i: 42 })"), {{"ok", 42}},
         "a plain call after all of it");

  const std::string out = captured->finish();
  std::fprintf(stderr, "%zu bytes of trace-level output checked\n", out.size());
  e2e::check(out.find("__KESTU_INVOKE_KEY__") != std::string::npos, "the wrong key was not reported");
  e2e::check(out.find(invoke_key) == std::string::npos, "the invoke key appears in the output");
}

std::shared_ptr<RuntimeAuthority> access_table() {
  ResolvedTable table;
  for (const char* cmd : {"seq", "echo", "busy"}) {
    auto entry = ResolvedCommand::make(ExecutionContext::local(), {"main"}, {});
    if (!entry) e2e::fail(entry.error().message());
    table.allowed_commands[cmd].push_back(std::move(*entry));
  }
  table.has_app_manifest = true;
  return std::make_shared<RuntimeAuthority>(std::map<std::string, acl::Manifest>{}, std::move(table));
}

InvokeHandler handler() {
  CommandSet set;
  set.add(command("seq").arg<int>("i").sync([](int i) { return i; }));
  // Echoes a value, or the length of a long text, so large answers stay small in the page.
  set.add(command("echo").arg<Json>("value").sync([](Json value) {
    if (value.is_string() && value.get_ref<const std::string&>().size() > 1000) return Json(value.get_ref<const std::string&>().size());
    return value;
  }));
  set.add(command("busy").sync([] {
    std::this_thread::sleep_for(std::chrono::seconds(2));
    return std::string("done");
  }));
  return [set = std::make_shared<CommandSet>(std::move(set))](Invoke& invoke) { return set->handle(invoke); };
}

}  // namespace

int main() {
  e2e::start_watchdog(std::chrono::seconds(220));
  // Everything at trace level, and all standard error (the web process inherits it) into a
  // file read at the end.
  ::setenv("KESTU_LOG", "trace", 1);
  captured.emplace();
  auto main = e2e::page_window("ipc/local.html");
  auto builder = e2e::ipc_builder(handler(), invoke_key);
  auto ctx = e2e::test_context({main});
  ctx.runtime_authority = access_table();
  e2e::run_after_ready(std::move(builder), std::move(ctx), scenario);
}
