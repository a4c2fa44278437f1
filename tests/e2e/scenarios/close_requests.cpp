// Close requests decided by pages, driven as a hostile second page and a navigating page would.
//
// Window main's page listens for its close requests and holds its answer back. While the close
// is pending, the page of window other answers for every listener id it could guess, through
// the internal command and through the event bus: main stays. Main's page then prevents the
// close; neither it nor the other page can turn that veto into a destroy afterwards. The next
// close main's page lets go, and main goes.
//
// A page that listened for its window's close requests and then navigated away leaves no
// listener behind: the window closes at once. One that listens again after its reload is asked,
// and its veto holds.
#include <fmt/format.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "kestu/manager/app_manager.hpp"
#include "kestu/plugins/global_api.hpp"
#include "harness/scenario.hpp"

using namespace kestu;
using Json = nlohmann::json;

namespace {

const std::string kReady = "window.__pageReady === true && window.__KESTU__ !== undefined";

// Every id from 0 to 63, answered "not prevented" in both ways a page could try.
constexpr const char* kForgeAll = R"((async () => {
  const core = window.__KESTU__.core;
  const tries = [];
  for (let id = 0; id < 64; id++) {
    tries.push(core.invoke('plugin:window|internal_answer_close_request', { id, prevented: false }));
    tries.push(window.__KESTU__.event.emit('kestu://close-request-answer', { id, prevented: false }));
  }
  return (await Promise.allSettled(tries)).filter((r) => r.status === 'rejected').map((r) => String(r.reason));
})())";

// The main loop has taken everything posted before this returns, a destroy among it.
void settle(const Webview& asker) {
  for (int i = 0; i < 2; ++i) (void)e2e::eval(asker, "1");
}

void forged_and_vetoed(const AppHandle& app, const Webview& main, const Webview& other) {
  (void)e2e::call(main, R"(window.__KESTU__.window.getCurrentWindow().onCloseRequested(async (e) => {
    window.__asked = (window.__asked || 0) + 1;
    window.__lastId = e.id;
    await new Promise((resolve) => { window.__release = resolve; });
    if (window.__veto) e.preventDefault();
  }))");
  (void)app.get_window("main")->close();
  e2e::wait_for_js(main, "window.__asked === 1", "main's page hearing the close request");
  e2e::check(app.manager().listeners.close_requests.holds("main"), "main's close is not held for its page");

  const Json refused = e2e::call(other, kForgeAll);
  e2e::check(refused == Json{{"ok", Json::array()}}, "the forged answers were not all answered: " + refused.dump());
  settle(other);
  e2e::check(app.get_window("main").has_value(), "another page's answer destroyed main");
  e2e::check(app.manager().listeners.close_requests.holds("main"), "another page's answer used up main's hold");

  (void)e2e::eval(main, "window.__veto = true; window.__release(); 1");
  e2e::wait_until([&] { return !app.manager().listeners.close_requests.holds("main"); }, "main's veto being heard");
  const std::string id = e2e::eval(main, "window.__lastId");
  const Json replayed = e2e::call(main, fmt::format(R"(Promise.all([
    window.__KESTU__.core.invoke('plugin:window|internal_answer_close_request', {{ id: {0}, prevented: false }}),
    window.__KESTU__.event.emit('kestu://close-request-answer', {{ id: {0}, prevented: false }})]))",
                                                    id));
  e2e::check(replayed.contains("ok"), "main's replayed answer: " + replayed.dump());
  (void)e2e::call(other, kForgeAll);
  settle(main);
  e2e::check(app.get_window("main").has_value(), "a vetoed close of main was turned into a destroy");

  // The legitimate listener's answer still closes the window.
  (void)e2e::eval(main, "window.__veto = false; 1");
  (void)app.get_window("main")->close();
  e2e::wait_for_js(main, "window.__asked === 2", "main's page hearing the second close request");
  // Released after the evaluation has answered: the window goes with its page, and the
  // evaluation's own result could not come back from a page that is gone.
  (void)e2e::eval(main, "setTimeout(() => window.__release(), 0); 1");
  e2e::wait_until([&] { return !app.get_window("main"); }, "main going once its page let it");
}

// The page listens, reloads, and (when `listen_again`) listens again in its new document.
void reload_after_listening(const Webview& page, bool listen_again) {
  (void)e2e::call(page, R"(window.__KESTU__.window.getCurrentWindow().onCloseRequested((e) => e.preventDefault()))");
  (void)e2e::eval(page, "window.__old = true; setTimeout(() => location.reload(), 0); 1");
  e2e::wait_for_js(page, kReady + " && window.__old === undefined", "the reloaded page");
  if (!listen_again) return;
  (void)e2e::call(page, R"(window.__KESTU__.window.getCurrentWindow().onCloseRequested((e) => {
    window.__asked = (window.__asked || 0) + 1;
    e.preventDefault();
  }))");
}

void navigated(const AppHandle& app, const Webview& nav, const Webview& other) {
  reload_after_listening(nav, false);
  (void)app.get_window("nav")->close();
  e2e::wait_until([&] { return !app.get_window("nav"); }, "nav closing once the page that listened had gone");

  reload_after_listening(other, true);
  (void)app.get_window("other")->close();
  e2e::wait_for_js(other, "window.__asked === 1", "the reloaded page hearing the close request");
  e2e::wait_until([&] { return !app.manager().listeners.close_requests.holds("other"); }, "its veto being heard");
  settle(other);
  e2e::check(app.get_window("other").has_value(), "the reloaded page's veto did not keep its window");
}

void scenario(const AppHandle& app) {
  auto main = app.get_webview("main");
  auto other = app.get_webview("other");
  auto nav = app.get_webview("nav");
  e2e::check(main && other && nav, "web views registered");
  for (const auto* w : {&*main, &*other, &*nav}) e2e::wait_for_js(*w, kReady, "the page and its API");
  forged_and_vetoed(app, *main, *other);
  navigated(app, *nav, *other);
}

}  // namespace

int main() {
  e2e::start_watchdog();
  std::vector<WindowConfig> windows;
  for (const char* label : {"main", "other", "nav"}) {
    WindowConfig config;
    config.label = label;
    config.url = WebviewUrl::custom_protocol("test://localhost/index.html");
    windows.push_back(std::move(config));
  }
  auto builder = e2e::page_builder();
  auto ctx = e2e::test_context(windows);
  e2e::with_global_api(ctx);
  ctx.runtime_authority = e2e::allow_local(
      {"plugin:event|listen", "plugin:event|unlisten", "plugin:event|emit", "plugin:window|internal_answer_close_request"},
      {"main", "other", "nav"});
  e2e::run_after_ready(std::move(builder), std::move(ctx), scenario);
}
