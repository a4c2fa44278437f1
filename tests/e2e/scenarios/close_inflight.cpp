// A window closed while a thousand calls from its page are in flight: half over the scheme and
// half over postMessage, to an asynchronous command held at a gate. The window is closed from
// native code while they wait; then the gate opens and every responder runs into a web view
// that is gone. No answer reaches a page (the runtime drops each one and says so at trace
// level), nothing in WebKit or GLib complains, the first window keeps answering throughout,
// and the program exits normally.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <optional>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "kestu/dispatch/command.hpp"
#include "harness/scenario.hpp"

using namespace kestu;
using Json = nlohmann::json;

namespace {

constexpr int kCalls = 1000;

std::string invoke_key;
std::optional<e2e::StderrCapture> captured;
e2e::EventLog events;

// Calls of "slow" the handler has taken, that have passed the gate, and whose responder has
// returned.
std::atomic<int> received{0};
std::atomic<int> returned{0};
std::atomic<int> answered{0};

e2e::Gate gate;

std::size_t occurrences(const std::string& text, std::string_view what) {
  std::size_t n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

void scenario(const AppHandle& app) {
  auto main = app.get_webview("main");
  auto second = app.get_webview("second");
  e2e::check(main && second, "both web views are registered");
  for (const auto* page : {&*main, &*second})
    e2e::wait_for_js(*page, "window.__pageReady === true && window.__KESTU_INTERNALS__ !== undefined", "the page");

  (void)e2e::eval(*second, fmt::format(R"((() => {{
    const key = {};
    for (let i = 0; i < {}; ++i) {{
      if (i % 2 === 0) {{ window.__KESTU_INTERNALS__.invoke('slow', {{ i }}); continue; }}
      const cb = window.__KESTU_INTERNALS__.transformCallback(() => {{}}, true);
      window.ipc.postMessage(JSON.stringify({{ cmd: 'slow', callback: cb, error: cb, payload: {{ i }}, options: null,
        __KESTU_INVOKE_KEY__: key }}));
    }}
    return 1;
  }})())",
                                       Json(invoke_key).dump(), kCalls));
  e2e::wait_until([] { return received.load() == kCalls; }, "all the slow calls taken by the handler");
  e2e::check(returned.load() == 0, "a slow call passed the closed gate");
  // The first window answers while the second's calls hold workers.
  e2e::check(e2e::call(*main, "window.__KESTU_INTERNALS__.invoke('seq', { i: 1 })") == Json{{"ok", 1}},
             "the first window while the calls are held");

  auto window = app.get_window("second");
  e2e::check(window.has_value(), "the second window");
  e2e::check(window->close().has_value(), "closing the second window");
  e2e::wait_until([] { return events.count("WindowEvent:second:Destroyed") == 1; }, "the second window destroyed");
  e2e::check(!app.get_webview("second"), "the closed window's web view is still registered");

  gate.open();
  e2e::wait_until([] { return answered.load() == kCalls; }, "every responder of the slow calls has run");
  e2e::check(returned.load() == kCalls, "every slow call returned");

  // Still answering, over both transports.
  (void)e2e::eval(*main, fmt::format(R"((() => {{
    window.__after = [];
    for (let i = 0; i < 100; ++i) {{
      const cb = window.__KESTU_INTERNALS__.transformCallback((v) => window.__after.push(v), true);
      window.ipc.postMessage(JSON.stringify({{ cmd: 'seq', callback: cb, error: cb, payload: {{ i }}, options: null,
        __KESTU_INVOKE_KEY__: {} }}));
    }}
    return 1;
  }})())",
                                     Json(invoke_key).dump()));
  e2e::check(e2e::call(*main, "Promise.all(Array.from({ length: 100 }, (_, i) => window.__KESTU_INTERNALS__.invoke('seq', { i })))"
                              ".then((a) => a.every((v, i) => v === i))") == Json{{"ok", true}},
             "100 calls over the scheme from the first window after the close");
  e2e::wait_for_js(*main, "window.__after.length === 100 && window.__after.every((v, i) => v === i)",
                   "100 posted calls from the first window after the close");

  const std::string out = captured->finish();
  // The posted calls' answers are scripts for the page, joined into fewer evaluations when they
  // come together; the runtime drops them as their web view is gone.
  const auto dropped = occurrences(out, "dropped a request for a web view that is gone");
  e2e::check(dropped > 0, "no answer was dropped for the gone web view");
  std::fprintf(stderr, "%zu evaluations dropped for the gone web view\n", dropped);
  e2e::check_clean_output(out);
}

InvokeHandler handler() {
  CommandSet set;
  set.add(command("seq").arg<int>("i").sync([](int i) { return i; }));
  set.add(command("slow").arg<int>("i").async([](int i) -> Result<int> {
    // Far past any run: the watchdog names a gate that never opens first.
    if (!gate.pass(std::chrono::minutes(10))) return fail(Error::other("the gate never opened"));
    ++returned;
    return i;
  }));
  return [set = std::make_shared<CommandSet>(std::move(set))](Invoke& invoke) {
    if (invoke.message.command != "slow") return set->handle(invoke);
    ++received;
    // The call's own responder, counted once it has returned.
    Invoke wrapped = e2e::with_answer_hook(invoke, [] { ++answered; });
    return set->handle(wrapped);
  };
}

}  // namespace

int main() {
  e2e::start_watchdog(std::chrono::seconds(220));
  ::setenv("KESTU_LOG", "trace", 1);
  captured.emplace();
  auto first = e2e::page_window("ipc/local.html");
  WindowConfig second = first;
  second.label = "second";
  auto builder = e2e::ipc_builder(handler(), invoke_key);
  builder.plugin(e2e::recorder_plugin(events));
  auto ctx = e2e::test_context({first, second});
  ctx.runtime_authority = e2e::allow_local({"seq", "slow"}, {"main", "second"});
  e2e::run_after_ready(std::move(builder), std::move(ctx), scenario);
}
