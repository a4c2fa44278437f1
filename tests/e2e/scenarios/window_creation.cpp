// Windows a page creates, in real GTK and WebKit: a creation WebKit refuses (a proxy it cannot
// use) is the page's error and leaves the label free; two creations of one label at once make
// one window and one refusal; and creations refused on the way take no reference on the parent
// window they name.
#include <fmt/format.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cstring>

#include "kestu/manager/app_handle.hpp"
#include "kestu/manager/webview.hpp"
#include "kestu/manager/window.hpp"
#include "harness/scenario.hpp"

using namespace kestu;
using nlohmann::json;
namespace wm = runtime::wm;

namespace {

// Drives three scenarios from one main page: each sends invoke calls as JavaScript, checks the
// JSON answer, then compares it with the C++ side, meaning the registered labels, the native GTK
// toplevels or the reference count of the parent window. The scenarios run one after another on
// the same application, and those that open a window wait for it to go before the next begins. GTK
// state is read through on_main, which posts the read to the main thread and blocks for its value.
json call(const Webview& page, const std::string& promise) { return e2e::call(page, promise); }

// Runs `f` on the main thread and waits for its value.
template <class T, class F>
T on_main(const AppHandle& app, F f) {
  // The sender sits behind a shared_ptr so the task can hold it by value and still call send from
  // a const lambda; copies of the task share the one sender.
  auto [tx, rx] = util::oneshot::channel<T>();
  auto sender = std::make_shared<decltype(tx)>(std::move(tx));
  (void)app.run_on_main_thread([sender, f] { sender->send(f()); });
  // The result of posting is discarded, so an empty value here is the only sign that the task gave
  // no answer.
  auto value = rx.recv();
  if (!value) e2e::fail("a main-thread task did not answer");
  return std::move(*value);
}

// Counts in GTK's own list, not in the application's registries, so a native window that was made
// but never registered is counted too.
int native_windows_titled(const AppHandle& app, const char* title) {
  return on_main<int>(app, [title] {
    int count = 0;
    GList* toplevels = gtk_window_list_toplevels();
    for (GList* l = toplevels; l; l = l->next) {
      // A window without a title gives null, which strcmp must not receive.
      const char* t = gtk_window_get_title(GTK_WINDOW(l->data));
      if (t && std::strcmp(t, title) == 0) ++count;
    }
    // Only the list cells belong to the caller; the windows in it carry no added reference and
    // must not be released here.
    g_list_free(toplevels);
    return count;
  });
}

void refused_by_webkit(const AppHandle& app, const Webview& main) {
  const json refused = call(main, "I.invoke('plugin:webview|create_webview_window', { options: { label: 'proxied', "
                                  "url: 'test://localhost/index.html', proxyUrl: 'ftp://h:1' } })");
  e2e::check(refused == json{{"err", "runtime error: Invalid proxy url"}},
             "a web-view window with a proxy WebKit refuses answered " + refused.dump());
  // A web-view window uses its label for both a window and a web view, so both lookups must come
  // back empty.
  e2e::check(!app.get_window("proxied") && !app.get_webview("proxied"), "the refused window's labels stayed registered");

  const json made = call(main, "I.invoke('plugin:webview|create_webview_window', { options: { label: 'proxied', "
                               "url: 'test://localhost/index.html' } })");
  e2e::check(made.contains("ok"), "the label of a refused creation is not free: " + made.dump());
  const auto window = app.get_window("proxied");
  const auto webview = app.get_webview("proxied");
  e2e::check(window && webview, "the window created after the refusal is not registered");
  // Registration alone does not show a working page, so this waits until its script has run.
  e2e::wait_for_js(*webview, "window.__pageReady === true", "the page of the window created after the refusal");
  (void)window->destroy();
  e2e::wait_until([&] { return !app.get_window("proxied"); }, "the window created after the refusal gone");
}

void one_label_twice(const AppHandle& app, const Webview& main) {
  // Each rejection is turned into a string, so Promise.all resolves with both answers and does not
  // stop at the refusal.
  const json both = call(main, "Promise.all([1, 2].map(() => I.invoke('plugin:window|create', "
                               "{ options: { label: 'twin', title: 'twin window' } })"
                               ".then(() => 'ok', (e) => String(e))))");
  e2e::check(both.contains("ok"), "Promise.all of two creations failed: " + both.dump());
  std::vector<std::string> answers = both["ok"].get<std::vector<std::string>>();
  // Either creation may win; sorting puts the refusal, which starts with "a", before "ok" whatever
  // the order was.
  std::ranges::sort(answers);
  e2e::check(answers == std::vector<std::string>{"a window with label `twin` already exists", "ok"},
             "two creations of one label answered " + both.dump());
  e2e::check(native_windows_titled(app, "twin window") == 1, "two creations of one label made two native windows");

  const auto twin = app.get_window("twin");
  e2e::check(twin.has_value(), "the twin window is not registered");
  (void)twin->destroy();
  e2e::wait_until([&] { return !app.get_window("twin"); }, "the twin window gone");
  // A free label does not prove that the native window is gone, so GTK's list is polled
  // separately.
  e2e::wait_until([&] { return native_windows_titled(app, "twin window") == 0; }, "no twin window left on screen");
  const json title = call(main, "I.invoke('plugin:window|title', { label: 'main' })");
  e2e::check(title == json{{"ok", "window creation main"}}, "the main page's calls stopped working: " + title.dump());
}

unsigned parent_references(const AppHandle& app) {
  const auto main = app.get_window("main");
  e2e::check(main.has_value(), "no main window");
  auto native = main->dispatcher().get<wm::GtkWindow>();
  e2e::check(native && *native, "no native main window");
  // Read on the main thread, less the reference the getter itself took.
  return on_main<unsigned>(app, [window = *native] {
    // Read before the unref, while the getter's reference still keeps the window alive: a count of
    // 5 here is reported as 4.
    const unsigned count = G_OBJECT(window)->ref_count;
    g_object_unref(window);
    return count - 1;
  });
}

void refused_children(const AppHandle& app, const Webview& main) {
  const unsigned before = parent_references(app);
  // One reference leaked by each refusal would raise the count by 5 over `before`.
  for (int i = 0; i < 5; ++i) {
    const json refused =
        call(main, "I.invoke('plugin:window|create', { options: { label: 'main', parent: 'main' } })");
    e2e::check(refused == json{{"err", "a window with label `main` already exists"}},
               "a child window with a taken label answered " + refused.dump());
  }
  const unsigned after = parent_references(app);
  e2e::check(after == before, fmt::format("refused children of the main window left {} references on it (before {}, after {})",
                                          after - before, before, after));
}

void scenario(const AppHandle& app) {
  const auto main = app.get_webview("main");
  e2e::check(main.has_value(), "no main web view");
  e2e::wait_for_js(*main, "window.__pageReady === true", "the main page");
  (void)e2e::eval(*main, "window.I = window.__KESTU_INTERNALS__; 1");
  refused_by_webkit(app, *main);
  one_label_twice(app, *main);
  refused_children(app, *main);
}

}  // namespace

int main() {
  e2e::start_watchdog();
  auto config = e2e::page_window("index.html");
  // one_label_twice reads this title back to show that the main page's calls still work.
  config.title = "window creation main";
  auto builder = e2e::page_builder();
  auto ctx = e2e::test_context({config});
  ctx.runtime_authority = e2e::allow_local({"plugin:webview|create_webview_window", "plugin:window|create",
                                           "plugin:window|title"});
  e2e::run_after_ready(std::move(builder), std::move(ctx), scenario);
}
