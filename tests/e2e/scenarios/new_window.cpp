// A page asking for a new window: the web view builder's handler gets the asking web view and
// the URL; answering with a window it has just made, whose web view is related to the asking
// one, opens the page there with window.opener set and the bridge in place; a denied request
// opens nothing. The builder's title and page-load handlers get their web view too. WebKit hands
// the opener's script messages and the popup's to the same handler: while the popup lives, a
// call over the message channel is taken for neither, and the opener's is answered again once
// the popup is gone; calls over the scheme are each taken for their own web view.
#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "kestu/manager/app_handle.hpp"
#include "kestu/dispatch/invoke.hpp"
#include "kestu/manager/webview.hpp"
#include "kestu/manager/webview_builder.hpp"
#include "kestu/manager/window_builder.hpp"
#include "harness/scenario.hpp"

using namespace kestu;
using Json = nlohmann::json;

namespace {

e2e::EventLog seen;
std::string invoke_key;

// A page-side function that sends "caller" over the message channel and records the answer in
// window.__answered, as "ok <label>" or "err <text>".
std::string post_caller() {
  return fmt::format(R"((tag) => {{
    window.__answered = 'none';
    const ok = window.__KESTU_INTERNALS__.transformCallback((v) => {{ window.__answered = 'ok ' + v; }}, true);
    const err = window.__KESTU_INTERNALS__.transformCallback((v) => {{ window.__answered = 'err ' + v; }}, true);
    window.ipc.postMessage(JSON.stringify({{ cmd: 'caller', callback: ok, error: err, payload: {{ tag }}, options: null,
      __KESTU_INVOKE_KEY__: {} }}));
  }})", Json(invoke_key).dump());
}

// Answers "caller" with the label of the web view the call was taken for.
bool caller_handler(Invoke& invoke) {
  if (invoke.message.command != "caller") return false;
  seen.add("caller " + invoke.message.webview.label());
  (void)invoke.resolver.respond(Result<Json>(Json(invoke.message.webview.label())));
  return true;
}

WindowConfig page(const std::string& label, const std::string& url) {
  WindowConfig config;
  config.label = label;
  config.url = WebviewUrl::custom_protocol(url);
  return config;
}

NewWindowResponse open_popup(const AppHandle& app, const Webview& opener, const std::string& url) {
  seen.add(fmt::format("asked {} {}", opener.label(), url));
  if (url.find("denied") != std::string::npos) return NewWindowResponse::deny();
  auto made = WindowBuilder(app, "popup")
                  .with_webview(WebviewBuilder("popup", page("popup", "about:blank")).related_to(opener));
  if (!made) e2e::fail("the popup window: " + made.error().message());
  return NewWindowResponse::create(made->first);
}

void scenario(const AppHandle& app) {
  auto builder = WebviewBuilder("main", page("main", "test://localhost/index.html"));
  builder.on_new_window([app](const Webview& opener, const std::string& url) { return open_popup(app, opener, url); })
      .on_document_title_changed([](const Webview& w, const std::string& title) {
        seen.add(fmt::format("title {} {}", w.label(), title));
      })
      .on_page_load([](const Webview& w, const PageLoadPayload& p) {
        if (p.event == PageLoadPayload::Event::Finished) seen.add(fmt::format("loaded {} {}", w.label(), p.url));
      });
  auto made = WindowBuilder(app, "main").with_webview(std::move(builder));
  if (!made || !made->second) e2e::fail("window main");
  const Webview main = *made->second;
  e2e::wait_until([] { return seen.count("loaded main test://localhost/index.html") == 1; },
                  "the builder's page-load handler hearing main");

  (void)e2e::eval(main, fmt::format("({})('main'), 1", post_caller()));
  e2e::wait_for_js(main, "window.__answered === 'ok main'", "the opener's message-channel call before the popup");
  e2e::check(e2e::eval_json(main, "(window.__popup = window.open('test://localhost/second.html')) !== null") == Json(true),
             "window.open gave no window");
  e2e::check(seen.count("asked main test://localhost/second.html") == 1, "the handler was not asked once: " + seen.joined());
  auto popup = app.get_webview("popup");
  e2e::check(popup.has_value(), "the popup's web view is not registered");
  e2e::wait_for_js(*popup, "location.pathname === '/second.html'", "the requested page in the popup");
  e2e::check(e2e::eval_json(*popup, "window.opener !== null && window.opener.location.pathname") == Json("/index.html"),
             "the popup does not know its opener");
  e2e::check(e2e::eval_json(*popup, "typeof window.ipc.postMessage") == Json("function"), "the popup has no bridge");
  e2e::check(e2e::call(*popup, "window.__KESTU_INTERNALS__.invoke('caller')") == Json{{"ok", "popup"}},
             "a call over the scheme from the popup");
  (void)e2e::eval(*popup, fmt::format("({})('popup'), 1", post_caller()));
  (void)e2e::eval(main, fmt::format("({})('main'), 1", post_caller()));
  // Both pages' connection to the native side is one and keeps its order: the scheme calls
  // sent after the messages are taken after them.
  e2e::check(e2e::call(*popup, "window.__KESTU_INTERNALS__.invoke('caller')") == Json{{"ok", "popup"}},
             "a scheme call from the popup after its message");
  e2e::check(e2e::call(main, "window.__KESTU_INTERNALS__.invoke('caller')") == Json{{"ok", "main"}},
             "a scheme call from the opener after its message");
  e2e::check(seen.count("caller main") == 2 && seen.count("caller popup") == 2,
             "a message-channel call was taken for a web view while the popup lived: " + seen.joined());
  e2e::check(e2e::eval_json(*popup, "window.__answered") == Json("none") &&
                 e2e::eval_json(main, "window.__answered") == Json("none"),
             "a message-channel call was answered while the popup lived");

  e2e::check(e2e::eval_json(main, "window.open('test://localhost/denied.html') === null") == Json(true),
             "a denied request opened a window");
  e2e::check(seen.count("asked main test://localhost/denied.html") == 1, "the handler was not asked: " + seen.joined());

  auto popup_window = app.get_window("popup");
  e2e::check(popup_window.has_value() && popup_window->destroy().has_value(), "the popup could not be destroyed");
  e2e::wait_until([&] { return !app.get_webview("popup").has_value(); }, "the popup's web view going");
  (void)e2e::eval(main, fmt::format("({})('main'), 1", post_caller()));
  e2e::wait_for_js(main, "window.__answered === 'ok main'", "the opener's message-channel call after the popup");

  (void)e2e::eval(main, "document.title = 'renamed'; 1");
  e2e::wait_until([] { return seen.count("title main renamed") == 1; }, "the builder's title handler");
}

}  // namespace

int main() {
  e2e::start_watchdog();
  auto builder = e2e::ipc_builder(&caller_handler, invoke_key);
  e2e::run_after_ready(std::move(builder), e2e::test_context({}), scenario);
}
