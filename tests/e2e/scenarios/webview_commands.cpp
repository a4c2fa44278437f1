// The web-view command set from a real page, each effect read back from WebKit and GTK
// themselves: the list of web views, a second web-view window the page creates, size,
// position, zoom, background colour, visibility and focus, clearing a site's cookie and local
// storage, the refusals, and the zoom keys typed on the keyboard (XTest) reaching WebKit's
// zoom level through the real set_webview_zoom.
#include <fmt/format.h>
#include <webkit2/webkit2.h>

#include <cmath>
#include <cstdlib>
#include <memory>

#include "kestu/manager/app_handle.hpp"
#include "kestu/manager/webview.hpp"
#include "kestu/plugins/global_api.hpp"
#include "harness/scenario.hpp"

using namespace kestu;
using nlohmann::json;
namespace vm = runtime::vm;

namespace {

// main() gives the window this title and type_keys() finds the window by it. It is placed between
// single quotes in a shell command, so it must not contain one itself.
constexpr const char* kMainTitle = "webview commands main";
// Set in main() before the scenario starts and only read after that, by clear_browsing_data().
int site_port = 0;

// Reads something off the native web view, on the main thread.
template <class T, class F>
T native(const Webview& webview, F read) {
  // The caller blocks until `read` has run and its result has come back through the channel.
  // Results are plain values, so nothing that points into the widget leaves the callback.
  auto [tx, rx] = util::oneshot::channel<T>();
  auto sender = std::make_shared<decltype(tx)>(std::move(tx));
  (void)webview.dispatcher().set(vm::WithWebview{[sender, read](void* view) { sender->send(read(WEBKIT_WEB_VIEW(view))); }});
  auto value = rx.recv();
  // An empty answer means the sender was destroyed without sending, for example because the
  // callback never ran.
  if (!value) e2e::fail("the web view " + webview.label() + " did not answer a native read");
  return std::move(*value);
}

// Asks WebKit itself, so a command that reports success without changing the level is noticed.
double zoom_of(const Webview& w) {
  return native<double>(w, [](WebKitWebView* v) { return webkit_web_view_get_zoom_level(v); });
}
// This is the widget's own visible flag, not whether its parents are shown, so hiding the web view
// shows up even while its window stays open.
bool visible(const Webview& w) {
  return native<bool>(w, [](WebKitWebView* v) { return gtk_widget_get_visible(GTK_WIDGET(v)) != FALSE; });
}
// True when the view is the focus widget inside its own toplevel, even if that window does not
// hold the keyboard focus.
bool focused(const Webview& w) {
  return native<bool>(w, [](WebKitWebView* v) { return gtk_widget_is_focus(GTK_WIDGET(v)) != FALSE; });
}
// Red, green, blue and alpha in that order, each from 0 to 1 rather than 0 to 255.
std::vector<double> background(const Webview& w) {
  return native<std::vector<double>>(w, [](WebKitWebView* v) {
    GdkRGBA c;
    webkit_web_view_get_background_color(v, &c);
    return std::vector<double>{c.red, c.green, c.blue, c.alpha};
  });
}
std::vector<int> allocation(const Webview& w) {
  return native<std::vector<int>>(w, [](WebKitWebView* v) {
    GtkAllocation a;
    gtk_widget_get_allocation(GTK_WIDGET(v), &a);
    return std::vector<int>{a.x, a.y, a.width, a.height};
  });
}

// The tolerance absorbs floating-point rounding, yet stays far below the smallest differences the
// checks must tell apart: 0.2 for a zoom step and 1/255 for a colour channel.
bool near(double a, double b) { return std::fabs(a - b) < 1e-6; }

// Requires the promise to resolve and returns its value. The check has to come before the lookup,
// because `[]` on a const json needs the key to exist. Long scripts are cut to 120 characters in
// the message.
json ok(const Webview& page, const std::string& promise) {
  const json answer = e2e::call(page, promise);
  e2e::check(answer.contains("ok"), fmt::format("{} failed: {}", promise.substr(0, 120), answer.dump()));
  return answer["ok"];
}

// The counterpart of ok(): the promise must reject, and with a string, since callers compare the
// exact text. A rejection with an object fails here.
std::string refusal(const Webview& page, const std::string& promise) {
  const json answer = e2e::call(page, promise);
  e2e::check(answer.contains("err") && answer["err"].is_string(),
             fmt::format("{} did not reject with a text: {}", promise.substr(0, 120), answer.dump()));
  return answer["err"].get<std::string>();
}

// The page-side names every step below uses.
constexpr const char* kApi = R"(
  window.K = window.__KESTU__;
  window.I = window.__KESTU_INTERNALS__;
  window.viewOf = (label) => new K.webview.Webview(new K.window.Window(label), label, { skip: true });
  1)";

// Windows created from a page appear in the registry some time after the script returns, hence the
// polling. The assignment inside the condition keeps the very handle that ended the wait. Being
// registered does not mean the page has loaded, so callers wait for that separately.
Webview wait_for_webview(const AppHandle& app, const std::string& label) {
  std::optional<Webview> found;
  e2e::wait_until([&] { return (found = app.get_webview(label)).has_value(); }, "the web view " + label);
  return *found;
}

// Has to run before second_window(), because it expects the main web view to be the only one. Its
// last step lists the views again to show that the refused move left the main one in its window.
void listing_and_refusals(const Webview& main) {
  // The raw answer, so that the key order is what is checked.
  e2e::check(ok(main, "I.invoke('plugin:webview|get_all_webviews').then((r) => JSON.stringify(r))") ==
                 R"([{"windowLabel":"main","label":"main"}])",
             "get_all_webviews did not answer the one main web view");
  // main() allows the commands tried here, including those that must fail, so the expected texts
  // come from behind the access table and are not permission errors.
  const std::string unstable = "This feature requires the `unstable` build flag of Kestu.";
  e2e::check(refusal(main, "I.invoke('plugin:webview|create_webview', { windowLabel: 'main', options: "
                           "{ label: 'child', url: 'index.html' } })") == unstable,
             "create_webview with valid arguments was not refused as a feature of another build");
  e2e::check(refusal(main, "I.invoke('plugin:webview|print', { label: 'nobody' })") == "webview not found",
             "print on an unknown label");
  e2e::check(refusal(main, "viewOf('main').internalToggleDevtools()") ==
                 "Command internal_toggle_devtools not found",
             "internal_toggle_devtools is answered although this build has no such command");
  e2e::check(refusal(main, "K.webview.getCurrentWebview().reparent('main')") ==
                 "cannot reparent when using a WebviewWindow",
             "the main web view was not refused a move");
  e2e::check(ok(main, "K.webview.getAllWebviews().then((l) => l.map((w) => w.label + '@' + w.window.label))") ==
                 json::array({"main@main"}),
             "the main web view no longer answers after its refused move");
}

// The script returns 1 instead of the new window object, so its answer says nothing about whether
// creation succeeded; the registry and the page's ready flag show that. `focus: false` matters
// later, when look() checks that this view does not have the focus yet.
Webview second_window(const AppHandle& app, const Webview& main) {
  (void)ok(main, "(async () => { new K.webviewWindow.WebviewWindow('second', { url: 'test://localhost/index.html', "
                 "width: 500, height: 400, focus: false, title: 'second' }); return 1; })()");
  Webview second = wait_for_webview(app, "second");
  e2e::wait_for_js(second, "window.__pageReady === true", "the second window's page");
  // Its own bridge works, and it is listed, in the order of the registry.
  e2e::check(ok(second, "window.__KESTU__.webview.getAllWebviews().then((l) => l.map((w) => [w.window.label, w.label]))") ==
                 json::parse(R"([["main", "main"], ["second", "second"]])"),
             "the second window's page does not see both web views");
  e2e::check(ok(main, "K.webviewWindow.getAllWebviewWindows().then((l) => l.map((w) => w.label))") ==
                 json::array({"main", "second"}),
             "the web-view windows are not both listed");
  return second;
}

// Asks for the change from the main page, then compares three views of the result: GTK's
// allocation, the size the page itself sees, and what the getters answer.
void placement(const Webview& main, const Webview& second) {
  (void)ok(main, "viewOf('second').setSize(new K.dpi.LogicalSize(200, 150))");
  (void)ok(main, "viewOf('second').setPosition(new K.dpi.LogicalPosition(10, 20))");
  std::vector<int> laid_out;
  json inner;
  // Layout can finish after the commands have answered, and GTK and the page need not update
  // together, so both are read again until they agree with the request.
  e2e::wait_until(
      [&] {
        laid_out = allocation(second);
        inner = e2e::eval_json(second, "[innerWidth, innerHeight]");
        return laid_out == std::vector<int>{10, 20, 200, 150} && inner == json::array({200, 150});
      },
      "the second web view laid out at (10, 20), 200 by 150");
  const json got = ok(main, "Promise.all([viewOf('second').size(), viewOf('second').position()])"
                            ".then(([s, p]) => [s.width, s.height, p.x, p.y])");
  e2e::check(got == json::array({200, 150, 10, 20}), "size and position answered " + got.dump());
}

// Unlike placement(), this reads each effect once, straight after the command, and so relies on
// the command answering only when the effect is in place.
void look(const Webview& main, const Webview& second) {
  e2e::check(near(zoom_of(second), 1), "the second web view did not start at zoom 1");
  (void)ok(main, "viewOf('second').setZoom(1.5)");
  e2e::check(near(zoom_of(second), 1.5), fmt::format("zoom 1.5 gave WebKit's level {}", zoom_of(second)));

  (void)ok(main, "viewOf('second').setBackgroundColor('#ff000080')");
  auto c = background(second);
  // In `#ff000080` the last pair is alpha: 0x80 is 128, so 128/255, about 0.502, is expected, with
  // red at 1 and green and blue at 0.
  e2e::check(near(c[0], 1) && near(c[1], 0) && near(c[2], 0) && near(c[3], 128.0 / 255), "the set background colour");
  (void)ok(main, "viewOf('second').setBackgroundColor(null)");
  c = background(second);
  e2e::check(near(c[0], 1) && near(c[1], 1) && near(c[2], 1) && near(c[3], 1),
             "a cleared background colour is not WebKit's own white");

  (void)ok(main, "viewOf('second').hide()");
  e2e::check(!visible(second), "the hidden web view is still visible");
  (void)ok(main, "viewOf('second').show()");
  e2e::check(visible(second), "the shown web view is not visible");

  // Without this check first, the one after setFocus() would also pass if the command did nothing.
  e2e::check(!focused(second), "the second web view had focus before it was asked to take it");
  (void)ok(main, "viewOf('second').setFocus()");
  e2e::check(focused(second), "the second web view did not take the focus");
}

// Matches by name alone, ignoring site and value, so it is only meaningful for a name that no
// other page of the scenario uses.
bool has_cookie(const Webview& webview, std::string_view name) {
  auto cookies = webview.dispatcher().get<vm::Cookies>();
  e2e::check(cookies.has_value(), "cookies could not be read");
  return std::ranges::any_of(*cookies, [&](const runtime::Cookie& c) { return c.name == name; });
}

// The site page stores the data, but the main web view asks for the clearing. The checks pass only
// if that request also reaches what another window's page has stored.
void clear_browsing_data(const AppHandle& app, const Webview& main) {
  (void)ok(main, fmt::format("(async () => {{ new K.webviewWindow.WebviewWindow('site', {{ url: "
                             "'http://127.0.0.1:{}/index.html' }}); return 1; }})()",
                             site_port));
  Webview site = wait_for_webview(app, "site");
  e2e::wait_for_js(site, "window.__pageReady === true", "the site page");
  (void)e2e::eval(site, "document.cookie = 'kept=1; max-age=3600'; localStorage.setItem('kept', '1'); 1");
  // The cookie is confirmed from the page and from the native store before clearing, so that its
  // absence afterwards means something.
  e2e::check(e2e::eval_json(site, "document.cookie") == "kept=1", "the site page could not set its cookie");
  e2e::check(has_cookie(site, "kept"), "the cookie the site page set is not in the store");

  // Answered once WebKit has removed the data, so nothing is waited for after it.
  (void)ok(main, "K.webview.getCurrentWebview().clearAllBrowsingData()");
  e2e::check(!has_cookie(site, "kept"), "the cookie is still in the store");
  (void)site.dispatcher().set(vm::Navigate{fmt::format("http://127.0.0.1:{}/index.html?after", site_port)});
  // The old document already has its ready flag set, so the flag alone could be satisfied before
  // the navigation happens. The `?after` query identifies the new document.
  e2e::wait_for_js(site, "location.search === '?after' && window.__pageReady === true", "the site page again");
  // A missing key reads as null from localStorage, while having no cookies reads as an empty
  // string, hence the two different expected values.
  const json after = e2e::eval_json(site, "[document.cookie, localStorage.getItem('kept')]");
  e2e::check(after == json::array({"", nullptr}), "after clearing, the site page still has " + after.dump());
}

// Runs the tool through the shell, for example `'<tool>' keys 'webview commands main' ctrl+plus`.
// The keys are not quoted, so they must not contain spaces or characters special to the shell.
void type_keys(const std::vector<std::string>& keys) {
  const char* xclient = std::getenv("KESTU_E2E_XCLIENT");
  // Checked before the command is built, because a null C string cannot be formatted.
  e2e::check(xclient != nullptr, "KESTU_E2E_XCLIENT names no program");
  std::string command = fmt::format("'{}' keys '{}'", xclient, kMainTitle);
  for (const auto& key : keys) command += " " + key;
  e2e::check(std::system(command.c_str()) == 0, "xclient could not type " + command);
}

// The level is polled because a key press has to pass through X, the page's script and the command
// before WebKit changes it.
void wait_zoom(const Webview& webview, double level, std::string_view after) {
  e2e::wait_until([&] { return near(zoom_of(webview), level); },
                  fmt::format("WebKit's zoom level {} after {} (it is {})", level, after, zoom_of(webview)));
}

// The zoom script of the main page asks the real command; nothing here answers it.
void zoom_keys(const Webview& main) {
  e2e::check(near(zoom_of(main), 1), "the main web view did not start at zoom 1");
  (void)main.dispatcher().set(vm::SetFocus{});
  // look() left the second web view focused, and typed keys go to whatever has the focus, so
  // nothing is typed until the main view has it.
  e2e::wait_until([&] { return focused(main); }, "the main web view focused");
  // Each press moves the level by 0.2, giving 1, 1.2, 1.4 and 1.2 before the reset to 1. Waiting
  // after each one shows that every press had its own effect.
  type_keys({"ctrl+plus"});
  wait_zoom(main, 1.2, "Ctrl+plus");
  type_keys({"ctrl+plus"});
  wait_zoom(main, 1.4, "Ctrl+plus twice");
  type_keys({"ctrl+minus"});
  wait_zoom(main, 1.2, "Ctrl+minus");
  type_keys({"ctrl+0"});
  wait_zoom(main, 1, "Ctrl+0");

  // Far past both limits: the level WebKit ends with is the limit.
  const auto press = [&](std::string_view key, int times) {
    (void)e2e::eval(main, fmt::format("for (let i = 0; i < {}; ++i) window.dispatchEvent(new KeyboardEvent('keydown', "
                                      "{{ key: '{}', ctrlKey: true }})); 1",
                                      times, key));
  };
  // Unclamped, 60 steps of 0.2 from 1 would reach 13, so ending at 10 shows the upper limit. These
  // are events dispatched in the page, which spares running the tool 60 times.
  press("=", 60);
  wait_zoom(main, 10, "60 zoom-in presses");
  // From 10, 60 steps down would give -2; the level stops at 0.2 instead.
  press("-", 60);
  wait_zoom(main, 0.2, "60 zoom-out presses");
  press("0", 1);
  wait_zoom(main, 1, "a reset");
}

// The order matters: the listing needs a single web view, and placement() and look() need the
// second window. `kApi` defines its names in the main page only, so that page must not be
// navigated between steps, and scripts for other pages spell out `window.__KESTU__`.
void scenario(const AppHandle& app) {
  Webview main = wait_for_webview(app, "main");
  e2e::wait_for_js(main, "window.__pageReady === true", "the main page");
  (void)e2e::eval(main, kApi);
  listing_and_refusals(main);
  Webview second = second_window(app, main);
  placement(main, second);
  look(main, second);
  clear_browsing_data(app, main);
  zoom_keys(main);
}

}  // namespace

int main() {
  e2e::start_watchdog();
  site_port = e2e::serve_directory(e2e::pages_dir());
  auto main = e2e::page_window("index.html");
  main.title = kMainTitle;
  main.zoom_hotkeys_enabled = true;

  auto builder = e2e::page_builder();
  auto ctx = e2e::test_context({main});
  e2e::with_global_api(ctx);
  std::vector<std::string> commands{"plugin:event|emit_to", "plugin:event|listen"};
  for (const char* c : {"get_all_webviews", "create_webview", "create_webview_window", "webview_position",
                        "webview_size", "set_webview_size", "set_webview_position", "set_webview_focus",
                        "set_webview_auto_resize", "set_webview_zoom", "set_webview_background_color", "webview_show",
                        "webview_hide", "webview_close", "print", "clear_all_browsing_data", "reparent",
                        "internal_toggle_devtools"})
    commands.push_back(std::string("plugin:webview|") + c);
  ctx.runtime_authority = e2e::allow_local(commands, {"main", "second"});
  e2e::run_after_ready(std::move(builder), std::move(ctx), scenario);
}
