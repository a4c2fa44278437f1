// What a remote page can observe of the injected scripts' globals stays as it is, whether its
// first touch of the global API is a look at its members, an attempt to change them or a use,
// and after the API has been used: every object reachable from the page globals, its keys in
// order, their attributes and what they hold (surface/record.js), and the answers and errors
// of the reflective operations on each namespace, against surface/expected.json.
// With KESTU_SURFACE_WRITE=<file> the scenario writes what it saw there instead of checking, to
// write the expectation anew after a deliberate change of the surface.
#include <fmt/format.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "kestu/manager/app_manager.hpp"
#include "kestu/plugins/global_api.hpp"
#include "kestu/plugins/opener/plugin.hpp"
#include "harness/scenario.hpp"

using namespace kestu;
using Json = nlohmann::json;

namespace {

std::string read_file(const std::string& path) {
  std::ifstream in(path);
  e2e::check(in.good(), "cannot read " + path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A fresh document: `before` (a use of the API, or nothing) as the page's first touch of the
// API, a record (probes first when `first` is "probes"), `then`, and a second record.
Json record(const Webview& view, int port, int load, const std::string& recorder, const std::string& before,
            const std::string& first, const std::string& then) {
  const std::string url = fmt::format("http://127.0.0.1:{}/page.html?load={}", port, load);
  (void)view.dispatcher().set(runtime::vm::Navigate{url});
  e2e::wait_for_js(view, fmt::format("location.href === {} && window.__pageReady === true", Json(url).dump()),
                   "surface page loaded");
  (void)e2e::eval(view, recorder);
  if (!before.empty()) (void)e2e::eval(view, before);
  Json seen;
  seen["before"] = e2e::eval_json(view, fmt::format("window.__surface.record({})", Json(first).dump()));
  (void)e2e::eval(view, then);
  seen["after"] = e2e::eval_json(view, fmt::format("window.__surface.record({})", Json(first).dump()));
  return seen;
}

// Uses of the API that a page makes without the native side: objects built from the metadata,
// value classes, a channel, the invoke layer's text helpers.
constexpr const char* kUse = R"((function () {
  const K = window.__KESTU__;
  const w = K.window.getCurrentWindow();
  const v = K.webview.getCurrentWebview();
  const vw = K.webviewWindow.getCurrentWebviewWindow();
  const size = new K.dpi.LogicalSize(3, 4).toPhysical(2);
  const channel = new K.core.Channel(() => {});
  channel.onmessage = () => {};
  const text = [w.label, v.label, vw.label, size.width, K.core.isKestu(), K.core.convertFileSrc('a b'),
    K.path.sep(), K.event.KestuEvent.WINDOW_RESIZED, K.image.Image.name, K.menu.Menu.name,
    K.tray.TrayIcon.name, typeof K.opener.openUrl, JSON.parse(JSON.stringify(channel))].join('|');
  channel.cleanupCallback();
  window.__used = text;
  return text;
})())";

void scenario(const AppHandle& app) {
  auto main = app.get_webview("main");
  e2e::check(main.has_value(), "the main web view is registered");
  const std::string dir = e2e::pages_dir() + "/surface";
  const int port = e2e::serve_directory(dir);
  const std::string recorder = read_file(dir + "/record.js");

  Json seen;
  seen["graph_first"] = record(*main, port, 1, recorder, "", "graph", kUse);
  seen["probes_first"] = record(*main, port, 2, recorder, "", "probes", kUse);
  seen["use_first"] = record(*main, port, 3, recorder, kUse, "graph", "");
  const std::string used = e2e::eval_json(*main, "window.__used").get<std::string>();
  e2e::check(used == "main|main|main|6|true|asset://localhost/a%20b|/|kestu://resize|Image|Menu|TrayIcon|function|"
                     "__CHANNEL__:" + used.substr(used.rfind(':') + 1),
             "the API's uses answered " + used);

  // Every record must show the same objects; the probes leave nothing behind.
  Json want = {{"graph", seen["graph_first"]["before"]["graph"]}, {"probes", seen["graph_first"]["before"]["probes"]}};
  if (const char* out = std::getenv("KESTU_SURFACE_WRITE")) {
    // One object of the graph per line, so that a change of the surface reads as a short diff.
    std::ofstream file(out);
    file << "{\"graph\": [\n";
    for (std::size_t i = 0; i < want["graph"].size(); ++i)
      file << want["graph"][i].dump() << (i + 1 < want["graph"].size() ? ",\n" : "\n");
    file << "],\n\"probes\": " << want["probes"].dump(1) << "}\n";
    return;
  }
  const Json expected = Json::parse(read_file(dir + "/expected.json"));
  for (const char* load : {"graph_first", "probes_first", "use_first"}) {
    for (const char* when : {"before", "after"}) {
      for (const char* part : {"graph", "probes"}) {
        const Json& got = seen[load][when][part];
        const Json& wanted = expected[part];
        if (got == wanted) continue;
        // Where the surface moved, as a JSON patch from the expectation.
        e2e::check(false, fmt::format("{} {} {}: the page sees another surface: {}", load, when, part,
                                      Json::diff(wanted, got).dump().substr(0, 2000)));
      }
    }
  }
}

}  // namespace

int main() {
  e2e::start_watchdog();
  WindowConfig main;
  main.url = WebviewUrl::custom_protocol("about:blank");
  auto ctx = e2e::test_context({main});
  e2e::with_global_api(ctx);
  auto builder = e2e::test_builder();
  // As in the client: the opener adds its namespace after the bundle.
  builder.plugin(opener::plugin());
  e2e::run_after_ready(std::move(builder), std::move(ctx), scenario);
}
