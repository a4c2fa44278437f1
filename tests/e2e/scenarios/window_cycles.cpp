// Windows opened and destroyed over and over, each page listening for its window's close
// requests and for an event of its own: nothing of a destroyed window stays with the
// application. The registries hold only main afterwards, no page listener record is left, and
// a new window under a label used before is closed at once when its own page does not listen.
#include <fmt/format.h>

#include "kestu/manager/app_manager.hpp"
#include "kestu/manager/webview_builder.hpp"
#include "kestu/manager/window_builder.hpp"
#include "kestu/plugins/global_api.hpp"
#include "harness/scenario.hpp"

using namespace kestu;

namespace {

constexpr int kCycles = 6;
e2e::EventLog events;

Window open_page_window(const AppHandle& app, const std::string& label) {
  WindowConfig page;
  page.url = WebviewUrl::custom_protocol("test://localhost/index.html");
  auto made = WindowBuilder(app, label).with_webview(WebviewBuilder(label, page));
  e2e::check(made && made->second, fmt::format("window {} not created", label));
  e2e::wait_for_js(*made->second, "window.__pageReady === true && window.__KESTU__ !== undefined",
                   fmt::format("the page and its API in {}", label));
  return made->first;
}

void scenario(const AppHandle& app) {
  AppManager& manager = app.manager();
  // Half the cycles reuse one label, as a window reopened by the user does; the others are new.
  for (int i = 0; i < kCycles; ++i) {
    const std::string label = i % 2 == 0 ? "cycle" : fmt::format("cycle-{}", i);
    const Window window = open_page_window(app, label);
    const Webview webview = *app.get_webview(label);
    const auto listened = e2e::call(webview,
                                    "Promise.all([window.__KESTU__.window.getCurrentWindow().onCloseRequested(() => {}),"
                                    " window.__KESTU__.event.listen('cycle-ping', () => {})])");
    e2e::check(!listened.contains("err"), fmt::format("listening in {}: {}", label, listened.dump()));
    e2e::check(manager.listeners.has_js_listener_for_window("kestu://close-requested", label),
               fmt::format("the close-request listener of {} is not recorded", label));
    (void)window.destroy();
    e2e::wait_until([&] { return !app.get_window(label) && !app.get_webview(label); },
                    fmt::format("{} unregistered", label));
  }

  e2e::check(manager.windows.snapshot().size() == 1 && manager.webviews.snapshot().size() == 1,
             fmt::format("{} windows and {} web views left, not main alone", manager.windows.snapshot().size(),
                         manager.webviews.snapshot().size()));
  e2e::check(!manager.listeners.has_js_listener("cycle-ping", {}), "a destroyed page's listener is still recorded");
  for (int i = 0; i < kCycles; ++i) {
    const std::string label = i % 2 == 0 ? "cycle" : fmt::format("cycle-{}", i);
    e2e::check(!manager.listeners.has_js_listener_for_window("kestu://close-requested", label),
               fmt::format("the close-request listener of destroyed {} is still recorded", label));
  }

  // This page does not listen, so a close request closes its window: none held for a page gone.
  const Window again = open_page_window(app, "cycle");
  const auto destroyed_before = events.count("WindowEvent:cycle:Destroyed");
  e2e::check(again.close().has_value(), "close failed");
  e2e::wait_until([&] { return events.count("WindowEvent:cycle:Destroyed") == destroyed_before + 1; },
                  "the reopened window closing on its close request");
  e2e::check(!app.get_window("cycle"), "the reopened window is still registered");
}

}  // namespace

int main() {
  e2e::start_watchdog();
  auto main = e2e::page_window("index.html");
  auto builder = e2e::page_builder();
  builder.plugin(e2e::recorder_plugin(events));
  auto ctx = e2e::test_context({main});
  e2e::with_global_api(ctx);
  std::vector<std::string> labels{"main", "cycle"};
  for (int i = 0; i < kCycles; ++i) labels.push_back(fmt::format("cycle-{}", i));
  ctx.runtime_authority = e2e::allow_local({"plugin:event|listen", "plugin:event|unlisten"}, labels);
  e2e::run_after_ready(std::move(builder), std::move(ctx), scenario);
}
