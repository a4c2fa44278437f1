// A page from a loopback HTTP server, standing in for the chat page, finds the bridge, the
// global API and its labels; an iframe inside it finds none of the top-frame scripts.
#include <fmt/format.h>

#include <algorithm>

#include <nlohmann/json.hpp>

#include "kestu/manager/app_manager.hpp"
#include "kestu/plugins/global_api.hpp"
#include "harness/scenario.hpp"

using namespace kestu;

namespace {

void scenario(const AppHandle& app) {
  auto main = app.get_webview("main");
  e2e::check(main.has_value(), "the main web view is registered");

  // The port is known only once the server runs, so the address is built here and the window
  // navigated to it, instead of being set in main().
  const int port = e2e::serve_directory(e2e::pages_dir() + "/bridge");
  const std::string url = fmt::format("http://127.0.0.1:{}/remote.html", port);
  (void)main->dispatcher().set(runtime::vm::Navigate{url});
  // Neither flag is set on the blank first page, so this can't pass before the navigation. The
  // frame's flag is needed as well, because the last check looks inside it.
  e2e::wait_for_js(*main, "window.__pageReady === true && frames[0].__frameReady === true", "page and frame loaded");

  // Gathers everything in one evaluation. The write to isKestu sits in a try because assigning to
  // a read-only property may throw, and the value must still be true afterwards. `members` lists
  // the functions that are absent, so an empty array is success. The two current labels fall back
  // to 'main' when the bundle lacks that namespace.
  const auto top = e2e::eval_json(*main, R"((function () {
    const I = window.__KESTU_INTERNALS__;
    const before = window.isKestu;
    try { window.isKestu = false; } catch (e) {}
    return {
      href: location.href,
      isKestu: before === true && window.isKestu === true,
      members: ['invoke', 'transformCallback', 'convertFileSrc', 'runCallback', 'unregisterCallback', 'ipc', 'postMessage']
        .filter((m) => typeof I[m] !== 'function'),
      callbacks: I.callbacks instanceof Map,
      window: I.metadata.currentWindow.label,
      webview: I.metadata.currentWebview.label,
      pattern: I.__KESTU_PATTERN__.pattern,
      fileSrc: I.convertFileSrc('a b/c', 'asset'),
      ipcSrc: I.convertFileSrc('plugin:event|listen', 'ipc'),
      namespaces: Object.keys(window.__KESTU__),
      currentWindow: window.__KESTU__.window ? window.__KESTU__.window.getCurrentWindow().label : 'main',
      currentWebview: window.__KESTU__.webview ? window.__KESTU__.webview.getCurrentWebview().label : 'main',
      coreInvoke: typeof window.__KESTU__.core.invoke === 'function',
    };
  })())");
  e2e::check(top["href"] == url, "the page is not the loopback page: " + top.dump());
  e2e::check(top["isKestu"] == true, "isKestu is missing or writable");
  e2e::check(top["members"].empty(), "bridge members missing: " + top["members"].dump());
  e2e::check(top["callbacks"] == true, "the callback registry is not a Map");
  e2e::check(top["window"] == "main" && top["webview"] == "main" && top["currentWindow"] == "main" &&
                 top["currentWebview"] == "main",
             "labels: " + top.dump());
  e2e::check(top["pattern"] == "brownfield", "pattern: " + top["pattern"].dump());
  // The whole path is encoded as one component: in 'a b/c' the space becomes %20 and the slash
  // %2F, so it stays a single segment after the host.
  e2e::check(top["fileSrc"] == "asset://localhost/a%20b%2Fc" &&
                 top["ipcSrc"] == "ipc://localhost/plugin%3Aevent%7Clisten",
             "convertFileSrc gave " + top["fileSrc"].dump() + " and " + top["ipcSrc"].dump());
  e2e::check(top["coreInvoke"] == true, "window.__KESTU__.core.invoke is missing");
  // Whatever namespaces the bundle carries come in this order; the invoke layer and the value
  // and event namespaces are always there.
  const std::vector<std::string> order{"app",   "core", "dpi",  "event",   "image",         "menu",
                                       "mocks", "path", "tray", "webview", "webviewWindow", "window", "opener"};
  const auto names = top["namespaces"].get<std::vector<std::string>>();
  auto at = order.begin();
  // Each search resumes where the last one matched, so names may be skipped but not go back:
  // "core", "event" passes, while "event", "core" runs to the end of the list and fails.
  for (const auto& name : names) {
    at = std::find(at, order.end(), name);
    e2e::check(at != order.end(), "unknown or out-of-order namespace " + name + " in " + top["namespaces"].dump());
  }
  // The loop above accepts gaps, so the required names are looked up separately.
  for (const char* name : {"core", "dpi", "event", "mocks"})
    e2e::check(std::ranges::find(names, name) != names.end(),
               fmt::format("namespace {} missing from {}", name, top["namespaces"].dump()));

  // The page can read the frame's globals because both come from the same origin. The path proves
  // that the real frame document was examined: an empty frame would show the same four undefined
  // values.
  const auto frame = e2e::eval_json(
      *main, "(function(){ const f = frames[0]; return [typeof f.__KESTU_INTERNALS__, typeof f.__KESTU__,"
             " typeof f.isKestu, typeof f.ipc, f.location.pathname]; })()");
  e2e::check(frame == nlohmann::json::parse(R"(["undefined", "undefined", "undefined", "undefined", "/frame.html"])"),
             "the iframe got main-frame scripts: " + frame.dump());
}

}  // namespace

int main() {
  e2e::start_watchdog();
  WindowConfig main;
  // The window starts on a blank page, since the server is started only inside the scenario.
  main.url = WebviewUrl::custom_protocol("about:blank");
  auto ctx = e2e::test_context({main});
  e2e::with_global_api(ctx);

  auto builder = e2e::test_builder();
  e2e::run_after_ready(std::move(builder), std::move(ctx), scenario);
}
