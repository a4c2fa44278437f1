// The print dialog is modal and runs a loop of its own until it is closed. Calls a page makes
// while it is open (their answers, the getters their workers wait on) must still settle, and
// a page asking to print again meanwhile opens no second dialog. The dialog is found and
// closed through GTK, and everything the scenario does while it is open reaches the main
// thread through GLib sources of its own, not through the framework's queue.
#include <fmt/format.h>
#include <webkit2/webkit2.h>

#include <cstring>
#include <memory>

#include "kestu/manager/app_handle.hpp"
#include "kestu/manager/webview.hpp"
#include "harness/scenario.hpp"

using namespace kestu;
namespace vm = runtime::vm;

namespace {

constexpr const char* kTitle = "print dialog main";

// Runs `f` on the main thread from a GLib source of its own, at `priority`, and waits for it.
template <class T, class F>
T on_main_loop(F f, int priority = G_PRIORITY_DEFAULT) {
  struct Job {
    F f;
    util::oneshot::Sender<T> tx;
  };
  auto [tx, rx] = util::oneshot::channel<T>();
  g_main_context_invoke_full(
      nullptr, priority,
      +[](gpointer p) -> gboolean {
        auto* job = static_cast<Job*>(p);
        job->tx.send(job->f());
        return G_SOURCE_REMOVE;
      },
      new Job{std::move(f), std::move(tx)}, +[](gpointer p) { delete static_cast<Job*>(p); });
  auto value = rx.recv();
  if (!value) e2e::fail("the main loop dropped a source of the scenario");
  return std::move(*value);
}

// Evaluates a script in the page directly through WebKit, and hands back its value as JSON.
nlohmann::json direct_eval(WebKitWebView* view, const std::string& script) {
  using Sender = util::oneshot::Sender<std::string>;
  auto [tx, rx] = util::oneshot::channel<std::string>();
  auto* sender = new Sender(std::move(tx));
  on_main_loop<bool>([view, script, sender] {
    webkit_web_view_evaluate_javascript(
        view, script.c_str(), -1, nullptr, nullptr, nullptr,
        +[](GObject* source, GAsyncResult* result, gpointer p) {
          std::unique_ptr<Sender> out(static_cast<Sender*>(p));
          JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
          char* json = value ? jsc_value_to_json(value, 0) : nullptr;
          out->send(json ? json : "null");
          g_free(json);
          if (value) g_object_unref(value);
        },
        sender);
    return true;
  });
  auto text = rx.recv();
  if (!text) e2e::fail("no result from a direct evaluation: " + script);
  return nlohmann::json::parse(*text);
}

template <class F>
void each_print_dialog(F f) {
  GList* toplevels = gtk_window_list_toplevels();
  for (GList* l = toplevels; l; l = l->next) {
    auto* widget = GTK_WIDGET(l->data);
    if (std::strcmp(G_OBJECT_TYPE_NAME(widget), "GtkPrintUnixDialog") == 0 && gtk_widget_get_visible(widget)) f(widget);
  }
  g_list_free(toplevels);
}

int open_print_dialogs(int priority = G_PRIORITY_DEFAULT) {
  return on_main_loop<int>(
      [] {
        int count = 0;
        each_print_dialog([&](GtkWidget*) { ++count; });
        return count;
      },
      priority);
}

void scenario(const AppHandle& app) {
  const auto main = app.get_webview("main");
  e2e::check(main.has_value(), "no main web view");
  e2e::wait_for_js(*main, "window.__pageReady === true", "the page");
  auto [tx, rx] = util::oneshot::channel<WebKitWebView*>();
  auto sender = std::make_shared<decltype(tx)>(std::move(tx));
  (void)main->dispatcher().set(vm::WithWebview{[sender](void* view) { sender->send(WEBKIT_WEB_VIEW(view)); }});
  WebKitWebView* view = rx.recv().value_or(nullptr);
  e2e::check(view != nullptr, "the native web view was not handed over");

  (void)e2e::eval(*main,
                  "window.I = window.__KESTU_INTERNALS__; window.printed = 'pending';"
                  "I.invoke('plugin:webview|print', { label: 'main' })"
                  ".then(() => { window.printed = 'ok'; }, (e) => { window.printed = 'err: ' + e; }); 1");
  e2e::wait_until([] { return open_print_dialogs() == 1; }, "the print dialog open");

  // While the dialog is open: a getter that a worker waits on, and the answer to the page.
  (void)direct_eval(view, "window.during = 'pending'; I.invoke('plugin:window|title', { label: 'main' })"
                          ".then((t) => { window.during = t; }, (e) => { window.during = 'err: ' + e; }); 1");
  e2e::wait_until([&] { return direct_eval(view, "window.during") == kTitle; },
                  "a call made while the print dialog is open settled", std::chrono::seconds(60));
  e2e::check(open_print_dialogs() == 1, "the print dialog closed by itself");
  e2e::check(direct_eval(view, "window.printed") == "ok", "the print call itself did not settle while its dialog was open");

  // Asked again while the dialog is open: answered, and no dialog opens inside the first one's
  // loop. Its request ran before its answer came; a dialog it had opened would run before a
  // source of lower priority than its own.
  (void)direct_eval(view, "window.again = 'pending'; I.invoke('plugin:webview|print', { label: 'main' })"
                          ".then(() => { window.again = 'ok'; }, (e) => { window.again = 'err: ' + e; }); 1");
  e2e::wait_until([&] { return direct_eval(view, "window.again") == "ok"; }, "the second print call settled");
  e2e::check(open_print_dialogs(G_PRIORITY_LOW) == 1, "a second print dialog opened while the first was open");

  (void)on_main_loop<bool>([] {
    each_print_dialog([](GtkWidget* dialog) { gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL); });
    return true;
  });
  e2e::wait_until([] { return open_print_dialogs() == 0; }, "the print dialog closed");
  e2e::check(e2e::eval_json(*main, "6 * 7") == nlohmann::json(42), "the page no longer answers after the dialog");
}

}  // namespace

int main() {
  e2e::start_watchdog();
  auto config = e2e::page_window("index.html");
  config.title = kTitle;
  auto builder = e2e::page_builder();
  auto ctx = e2e::test_context({config});
  ctx.runtime_authority = e2e::allow_local({"plugin:webview|print", "plugin:window|title"});
  e2e::run_after_ready(std::move(builder), std::move(ctx), scenario);
}
