// A page that reloads itself from inside a channel's message callback while a command streams
// 16 KiB messages into that channel, with a posted call of the old page still unanswered. The
// program stays up; the stream learns that its page is gone (its send fails) and ends; the old
// call's answer, given after the reload, is not run in the new page, nor is anything of the old
// stream (the bridge warns of every callback it cannot find, and the page counts those); and the
// reloaded page's calls and a new channel of its own are answered, that channel's messages each
// once and in order.
//
// Every message of the old stream is parked, so the page receives only scripts that fetch it.
// Nothing parked for the old page outlives it: once the new document has committed, what the
// old page did not fetch is dropped, whether its fetch script was dropped on the main thread
// or ran in the new document and was refused.
//
// Scripts sent before the main thread heard of the new document can still run in it (the web
// process commits the new document before the main thread is told), and some of their fetches
// reach the main thread before the commit does too, counted for the old document. They carry
// the new document's page token, not the one the values were parked for, so none is handed
// over: the reloaded page receives nothing parked for the page before (a value it received
// would find no callback, and the bridge would warn of it). How many fetches were refused is
// printed; it depends on timing.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "kestu/plugins/plugin_builder.hpp"
#include "kestu/manager/app_manager.hpp"
#include "kestu/ipc/channel_data_queue.hpp"
#include "kestu/dispatch/command.hpp"
#include "kestu/plugins/global_api.hpp"
#include "harness/scenario.hpp"

using namespace kestu;
using Json = nlohmann::json;

namespace {

constexpr int kNewMessages = 3000;

std::string invoke_key;
std::atomic<int> loads_finished{0};
// The first page's stream: messages it sent, and how it ended.
std::atomic<int> old_sent{0};
std::atomic<bool> old_done{false};
std::mutex old_mutex;
std::string old_error;
// The old page's held call: taken, and its responder run.
std::atomic<bool> held_taken{false};
std::atomic<bool> held_answered{false};
std::mutex gate_mutex;
std::condition_variable gate_cv;
bool gate_open = false;

// Counts, from the start of every document, the bridge's warnings of callbacks it cannot find,
// and the fetches of parked values that were refused. Each document counts in its own closure:
// `window` is the browsing context's, so code of the old document still running after the
// commit would count on the new one's through it.
constexpr const char* kStrayCounter = R"(
{
  let stray = 0;
  let refused = 0;
  Object.defineProperty(window, '__stray', { get: () => stray });
  Object.defineProperty(window, '__refused', { get: () => refused });
  const warn = console.warn;
  console.warn = (...a) => { if (String(a[0]).includes("Couldn't find callback id")) stray++; warn(...a); };
  const error = console.error;
  console.error = (...a) => { if (String(a[0]).includes('data not found')) refused++; error(...a); };
}
)";
// Larger than a script may carry, so that every message of the old stream is parked.
const std::string kPad(16 * 1024, 'x');

void scenario(const AppHandle& app) {
  auto page = app.get_webview("main");
  e2e::check(page.has_value(), "the web view is registered");
  e2e::wait_for_js(*page, "window.__pageReady === true && window.__KESTU__ !== undefined", "the page");
  e2e::check(loads_finished.load() == 1, "one page load before the stream");

  (void)e2e::eval(*page, fmt::format(R"((() => {{
    window.__old = true;
    const cb = window.__KESTU_INTERNALS__.transformCallback(() => {{}}, true);
    window.ipc.postMessage(JSON.stringify({{ cmd: 'held', callback: cb, error: cb, payload: {{}}, options: null,
      __KESTU_INVOKE_KEY__: {} }}));
    return 1;
  }})())",
                                     Json(invoke_key).dump()));
  e2e::wait_until([] { return held_taken.load(); }, "the held call taken");
  // The reload comes from the 200th message's own callback, with the stream running on.
  (void)e2e::eval(*page, R"((() => {
    const channel = new window.__KESTU__.core.Channel((m) => { if (m.n === 200) location.reload(); });
    window.__KESTU__.core.invoke('stream', { channel, gen: 1, count: 0 });
    return 1;
  })())");
  e2e::wait_until([] { return loads_finished.load() == 2; }, "the reload finished");
  e2e::wait_for_js(*page, "window.__pageReady === true && window.__KESTU__ !== undefined && window.__old === undefined",
                   "the reloaded page");
  e2e::wait_until([] { return old_done.load(); }, "the old stream ending once its page was gone");
  {
    std::lock_guard lock(old_mutex);
    e2e::check(old_error == kPageGone, fmt::format("the old stream ended with {:?}", old_error));
  }
  e2e::check(old_sent.load() > 200, "the old stream reached its 200th message");
  const auto settled_strays = [&] {
    // A posted call's answer comes after every script queued before it.
    (void)e2e::eval(*page, fmt::format(R"((() => {{
      window.__plain = undefined;
      const cb = window.__KESTU_INTERNALS__.transformCallback((v) => {{ window.__plain = v; }}, true);
      window.ipc.postMessage(JSON.stringify({{ cmd: 'seq', callback: cb, error: cb, payload: {{ i: 5 }}, options: null,
        __KESTU_INVOKE_KEY__: {} }}));
      return 1;
    }})())",
                                       Json(invoke_key).dump()));
    e2e::wait_for_js(*page, "window.__plain === 5", "a plain posted call from the reloaded page");
    return e2e::eval(*page, "window.__stray");
  };
  const std::string strays = settled_strays();

  {
    std::lock_guard lock(gate_mutex);
    gate_open = true;
  }
  gate_cv.notify_all();
  e2e::wait_until([] { return held_answered.load(); }, "the held call's responder has run");

  const Json fresh = e2e::call(*page, fmt::format(R"((async () => {{
    const got = [];
    const channel = new window.__KESTU__.core.Channel((m) => got.push(m));
    const sent = await window.__KESTU__.core.invoke('stream', {{ channel, gen: 2, count: {0} }});
    while (got.length < {0}) await new Promise((r) => setTimeout(r, 10));
    return [sent, got.length, got.every((m, i) => m.gen === 2 && m.n === i)];
  }})())",
                                                  kNewMessages));
  e2e::check(fresh == Json{{"ok", {kNewMessages, kNewMessages, true}}},
             fmt::format("the reloaded page's own channel: {}", fresh.dump()));
  const std::string later = settled_strays();
  std::fprintf(stderr, "old stream: %d messages before it ended; the reloaded page tried to fetch %s of them\n",
               old_sent.load(), e2e::eval(*page, "window.__refused").c_str());
  e2e::check(strays == "0", fmt::format("{} values parked for the old page reached the reloaded one", strays));
  auto queue = app.manager().state.try_get<ChannelDataIpcQueue>();
  e2e::check(queue && queue->size() == 0,
             fmt::format("{} values parked for the old page outlived it", queue ? queue->size() : 0));
  e2e::check(later == strays, fmt::format("{} scripts meant for the old page ran in the reloaded one after it was known",
                                          std::stoi(later) - std::stoi(strays)));
}

InvokeHandler handler() {
  CommandSet set;
  set.add(command("seq").arg<int>("i").sync([](int i) { return i; }));
  // gen 1 streams until a send fails; any other sends `count` messages and answers with it.
  set.add(command("stream").channel("channel").arg<int>("gen").arg<int>("count").async(
      [](Channel channel, int gen, int count) -> Result<int> {
        for (int n = 0; gen == 1 || n < count; ++n) {
          Json message{{"gen", gen}, {"n", n}};
          if (gen == 1) message["pad"] = kPad;
          if (auto sent = channel.send_json(message); !sent) {
            if (gen == 1) {
              std::lock_guard lock(old_mutex);
              old_error = sent.error().message();
              old_done = true;
            }
            return std::unexpected(sent.error());
          }
          if (gen == 1) ++old_sent;
          // Paced a little, so that the page's own work keeps its turns on the main thread.
          if (n % 50 == 49) e2e::sleep_for(std::chrono::milliseconds(1));
        }
        return count;
      }));
  set.add(command("held").async([]() -> Result<int> {
    held_taken = true;
    std::unique_lock lock(gate_mutex);
    if (!gate_cv.wait_for(lock, std::chrono::minutes(10), [] { return gate_open; }))
      return fail(Error::other("the gate never opened"));
    return 1;
  }));
  return [set = std::make_shared<CommandSet>(std::move(set))](Invoke& invoke) {
    if (invoke.message.command != "held") return set->handle(invoke);
    Invoke wrapped = e2e::with_answer_hook(invoke, [] { held_answered = true; });
    return set->handle(wrapped);
  };
}

}  // namespace

int main() {
  e2e::start_watchdog(std::chrono::seconds(220));
  auto main = e2e::page_window("ipc/local.html");
  auto builder = e2e::ipc_builder(handler(), invoke_key);
  auto counter = PluginBuilder("stray-counter").js_init_script(kStrayCounter).try_build();
  if (!counter) e2e::fail("the stray counter plugin");
  builder.plugin(std::move(*counter));
  builder.on_page_load([](const Webview&, const PageLoadPayload& payload) {
    if (payload.event == PageLoadPayload::Event::Finished) ++loads_finished;
  });
  auto ctx = e2e::test_context({main});
  ctx.runtime_authority = e2e::allow_local({"seq", "stream", "held"});
  e2e::with_global_api(ctx);
  e2e::run_after_ready(std::move(builder), std::move(ctx), scenario);
}
