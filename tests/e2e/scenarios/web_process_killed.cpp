// The web process killed (SIGKILL, from outside) while its page has calls in flight over both
// transports, held at a gate. The program stays up and reports the crash; the view is reloaded
// natively, in a new web process; only then are the held calls answered, and none of those
// answers reaches the reloaded page (the bridge warns of every callback it cannot find, and the
// page counts those). The reloaded page's calls over both transports are answered, and the
// program exits normally.
#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <optional>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "kestu/plugins/plugin_builder.hpp"
#include "kestu/dispatch/command.hpp"
#include "harness/scenario.hpp"

using namespace kestu;
using Json = nlohmann::json;

namespace {

constexpr int kCalls = 200;

// Counts, from the start of every document, the bridge's warnings of callbacks it cannot find.
constexpr const char* kStrayCounter = R"(
window.__stray = 0;
{
  const warn = console.warn;
  console.warn = (...a) => { if (String(a[0]).includes("Couldn't find callback id")) window.__stray++; warn(...a); };
}
)";

std::string invoke_key;
std::optional<e2e::StderrCapture> captured;
std::atomic<int> loads_finished{0};
std::atomic<int> crashes{0};
std::atomic<int> received{0};
std::atomic<int> answered{0};

e2e::Gate gate;

// This program's own WebKit web processes: its children of that name ("comm" keeps 15 bytes).
std::vector<pid_t> web_processes() {
  std::vector<pid_t> found;
  DIR* proc = ::opendir("/proc");
  if (!proc) return found;
  while (const dirent* entry = ::readdir(proc)) {
    const std::string name = entry->d_name;
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat("/proc/" + name + "/stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    const auto open = line.find('('), close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    const std::string comm = line.substr(open + 1, close - open - 1);
    char state = 0;
    int ppid = 0;
    if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &ppid) != 2) continue;
    if (ppid == ::getpid() && comm.starts_with("WebKitWebProces") && state != 'Z') found.push_back(std::stoi(name));
  }
  ::closedir(proc);
  return found;
}

constexpr const char* kPostCalls = R"((() => {{
  window.__posted = [];
  for (let i = 0; i < {1}; ++i) {{
    const cb = window.__KESTU_INTERNALS__.transformCallback((v) => window.__posted.push(v), true);
    window.ipc.postMessage(JSON.stringify({{ cmd: {2}, callback: cb, error: cb, payload: {{ i }}, options: null,
      __KESTU_INVOKE_KEY__: {0} }}));
    if (i % 2 === 0) window.__KESTU_INTERNALS__.invoke({2}, {{ i }});
  }}
  return 1;
}})())";

void scenario(const AppHandle& app) {
  auto page = app.get_webview("main");
  e2e::check(page.has_value(), "the web view is registered");
  e2e::wait_for_js(*page, "window.__pageReady === true && window.__KESTU_INTERNALS__ !== undefined", "the page");
  const int loads = loads_finished.load();

  // Half the calls over postMessage, half over the scheme.
  (void)e2e::eval(*page, fmt::format(kPostCalls, Json(invoke_key).dump(), kCalls, "'slow'"));
  e2e::wait_until([] { return received.load() == kCalls + kCalls / 2; }, "all the slow calls taken by the handler");

  std::vector<pid_t> killed;
  e2e::wait_until([&] { return !(killed = web_processes()).empty(); }, "the program's web process");
  for (pid_t pid : killed) e2e::check(::kill(pid, SIGKILL) == 0, fmt::format("killing web process {}", pid));
  e2e::wait_until([] { return crashes.load() == 1; }, "the crash reported");

  e2e::check(page->dispatcher().set(runtime::vm::Reload{}).has_value(), "reloading the page");
  e2e::wait_until([&] { return loads_finished.load() > loads; }, "the page loaded again");
  e2e::wait_for_js(*page, "window.__pageReady === true && window.__KESTU_INTERNALS__ !== undefined", "the reloaded page");
  const auto now = web_processes();
  e2e::check(!now.empty() && std::ranges::none_of(now, [&](pid_t p) { return std::ranges::count(killed, p) > 0; }),
             "the reloaded page runs in a new web process");

  gate.open();
  e2e::wait_until([] { return answered.load() == kCalls + kCalls / 2; }, "every responder of the held calls has run");

  (void)e2e::eval(*page, fmt::format(kPostCalls, Json(invoke_key).dump(), 100, "'seq'"));
  e2e::wait_for_js(*page, "window.__posted.length === 100 && [...window.__posted].sort((a, b) => a - b).every((v, i) => v === i)",
                   "100 posted calls from the reloaded page");
  e2e::check(e2e::call(*page, "Promise.all(Array.from({ length: 100 }, (_, i) => window.__KESTU_INTERNALS__.invoke('seq', { i })))"
                              ".then((a) => a.every((v, i) => v === i))") == Json{{"ok", true}},
             "100 calls over the scheme from the reloaded page");
  e2e::check(e2e::call(*page, "window.__KESTU_INTERNALS__.invoke('slow', { i: 7 })") == Json{{"ok", 7}},
             "an asynchronous call from the reloaded page");
  e2e::check(crashes.load() == 1, "a second crash was reported");
  // The posted calls above were answered after every held answer had been handed on.
  const std::string strays = e2e::eval(*page, "window.__stray");
  e2e::check(strays == "0", fmt::format("{} answers to calls of the killed page ran in the reloaded one", strays));

  const std::string out = captured->finish();
  e2e::check_clean_output(out);
}

InvokeHandler handler() {
  CommandSet set;
  set.add(command("seq").arg<int>("i").sync([](int i) { return i; }));
  set.add(command("slow").arg<int>("i").async([](int i) -> Result<int> {
    if (!gate.pass(std::chrono::minutes(10))) return fail(Error::other("the gate never opened"));
    return i;
  }));
  return [set = std::make_shared<CommandSet>(std::move(set))](Invoke& invoke) {
    if (invoke.message.command != "slow" || gate.is_open()) return set->handle(invoke);
    ++received;
    Invoke wrapped = e2e::with_answer_hook(invoke, [] { ++answered; });
    return set->handle(wrapped);
  };
}

}  // namespace

int main() {
  e2e::start_watchdog(std::chrono::seconds(220));
  captured.emplace();
  auto main = e2e::page_window("ipc/local.html");
  auto builder = e2e::ipc_builder(handler(), invoke_key);
  auto counter = PluginBuilder("stray-counter").js_init_script(kStrayCounter).try_build();
  if (!counter) e2e::fail("the stray counter plugin");
  builder.plugin(std::move(*counter));
  builder.on_page_load([](const Webview&, const PageLoadPayload& payload) {
    if (payload.event == PageLoadPayload::Event::Finished) ++loads_finished;
  });
  builder.on_load_trouble([](const Webview&, const runtime::LoadTrouble& trouble) {
    if (trouble.kind == runtime::LoadTrouble::Kind::WebProcessCrashed) ++crashes;
  });
  auto ctx = e2e::test_context({main});
  ctx.runtime_authority = e2e::allow_local({"seq", "slow"});
  e2e::run_after_ready(std::move(builder), std::move(ctx), scenario);
}
