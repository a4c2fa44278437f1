// A web view served from a custom scheme: scripts at document start (top frame only or every
// frame), window.ipc.postMessage, a remote page's fetch POST to the custom scheme, shared web
// contexts, and a window that loads nothing.
#include <fmt/format.h>
#include <webkit2/webkit2.h>

#include <nlohmann/json.hpp>

#include "kestu/plugins/plugin_builder.hpp"
#include "kestu/manager/app_manager.hpp"
#include "harness/scenario.hpp"

using namespace kestu;

namespace {

// Guards `posted`. The handler installed in main() appends to it while the scenario polls it from
// its own call path, so both sides take this lock for each access.
std::mutex posted_mutex;
std::vector<std::pair<std::string, std::string>> posted;  // (label, body)

// With `main_frame_only` false the script also runs in child frames. The scenario tells the two
// cases apart by looking for each script's mark in `frames[0]`.
std::unique_ptr<Plugin> script_plugin(const char* name, const char* script, bool main_frame_only) {
  return std::move(*PluginBuilder(name).js_init_script(script, main_frame_only).try_build());
}

// Gets the native context pointer by running a callback on the web view and blocking until its
// answer comes through the channel. WebKit keeps ownership of the context, so the pointer is only
// good for comparing and must not be released. If the callback is dropped without sending, the
// answer is null.
void* web_context_of(const Webview& webview) {
  auto [tx, rx] = util::oneshot::channel<void*>();
  // Sharing the sender keeps the lambda copyable and lets its const call operator still use the
  // sender.
  auto sender = std::make_shared<decltype(tx)>(std::move(tx));
  (void)webview.dispatcher().set(runtime::vm::WithWebview{[sender](void* view) {
    sender->send(webkit_web_view_get_context(WEBKIT_WEB_VIEW(view)));
  }});
  return rx.recv().value_or(nullptr);
}

// The steps on the first page come before the navigation to the remote page, because that
// navigation replaces the document whose marks and `window.ipc` they read.
void scenario(const AppHandle& app) {
  auto main = app.get_webview("main");
  auto blank = app.get_webview("blank");
  e2e::check(main && blank, "both web views are registered");

  // The frame has to be ready as well as the page: in a frame that is not, a missing `__mainOnly`
  // mark would prove nothing.
  e2e::wait_for_js(*main, "window.__pageReady === true && frames[0].__frameReady === true", "page and frame loaded");
  // The third entry is true when the top-frame script left no mark in the frame, and the fifth is
  // the word `typeof` gives for a missing `ipc`. A correct run therefore reads true four times and
  // then "undefined".
  const auto marks = e2e::eval_json(
      *main, "[window.__mainOnly === true, window.__allFrames === true, frames[0].__mainOnly === undefined,"
             " frames[0].__allFrames === true, typeof frames[0].ipc]");
  e2e::check(marks == nlohmann::json::parse(R"([true, true, true, true, "undefined"])"),
             "scripts did not run in the right frames: " + marks.dump());

  // window.ipc is frozen and reaches the native handler with the web view's label.
  e2e::check(e2e::eval(*main, "(function(){ try { window.ipc.postMessage = null; } catch (e) {} "
                              "return Object.isFrozen(window.ipc) && typeof window.ipc.postMessage; })()") ==
                 "\"function\"",
             "window.ipc is not frozen");
  (void)e2e::eval(*main, "window.ipc.postMessage('hello from the page'), 1");
  // The script's return does not show that the native handler has run, so arrival is polled for.
  // The lock is released between polls to let the handler in.
  e2e::wait_until(
      [] {
        std::lock_guard lock(posted_mutex);
        return !posted.empty();
      },
      "the posted message");
  {
    std::lock_guard lock(posted_mutex);
    e2e::check(posted.front() == std::pair<std::string, std::string>{"main", "hello from the page"},
               fmt::format("posted message arrived as {} / {}", posted.front().first, posted.front().second));
  }

  // Two windows with the same data directory share one context; about:blank loads nothing.
  e2e::check(web_context_of(*main) == web_context_of(*blank), "two web views with one data directory have two contexts");
  auto blank_url = blank->dispatcher().get<runtime::vm::Url>();
  e2e::check(blank_url && blank_url->empty(), "about:blank loaded something: " + blank_url.value_or("?"));

  // A page from a loopback HTTP server can POST to the custom scheme and read the answer.
  const int port = e2e::serve_directory(e2e::pages_dir());
  (void)main->dispatcher().set(runtime::vm::Navigate{fmt::format("http://127.0.0.1:{}/remote.html", port)});
  // Setting Navigate does not wait for the page or its fetch, so the result is waited for before
  // it is read.
  e2e::wait_for_js(*main, "window.__echo !== undefined", "the remote page's fetch");
  const auto echo = e2e::eval_json(*main, "window.__echo");
  e2e::check(echo.value("body", "") == "ping" && echo["headers"].value("x-kestu-test", "") == "1",
             "the custom scheme did not see the POST: " + echo.dump());
}

}  // namespace

int main() {
  e2e::start_watchdog();
  auto main = e2e::page_window("index.html");
  WindowConfig blank;
  blank.label = "blank";
  blank.url = WebviewUrl::custom_protocol("about:blank");

  auto builder = e2e::page_builder();
  builder.plugin(script_plugin("main-only", "window.__mainOnly = true;", true));
  builder.plugin(script_plugin("all-frames", "window.__allFrames = true;", false));
  builder.plugin(std::move(*PluginBuilder("posted")
                                .setup([](const AppHandle& app, const PluginApi&) -> std::expected<void, std::string> {
                                  app.manager().ipc_message_handler = [](const AppHandle&) {
                                    return [](const runtime::IpcMessage& m) {
                                      std::lock_guard lock(posted_mutex);
                                      posted.emplace_back(m.label, m.body);
                                    };
                                  };
                                  return {};
                                })
                                .try_build()));
  e2e::run_after_ready(std::move(builder), e2e::test_context({main, blank}), scenario);
}
