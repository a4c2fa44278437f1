// An application's native extension on the real runtime: it is told of the runtime, the
// window, the web context and the web view with their GTK and WebKit objects, in that order
// and on the main thread; its user script reaches the page's top frame only; it hears the
// page's title changes and the run events; and work it posts from another thread runs on the
// main thread.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <thread>

#include "harness/scenario.hpp"
#include "kestu/runtime/extension.hpp"

using namespace kestu;

namespace {

// Entries keep the order in which callbacks add them, in forms such as "window:main" or
// "title:main:from the page"; the scenario compares these strings exactly.
e2e::EventLog told;
// Set in attached(), the reference for every later thread comparison. A callback arriving before
// it would compare against an id that matches no running thread and so count as off the main
// thread.
std::thread::id main_thread;
// Only ever goes from false to true, so one stray callback at any time fails the check at the end
// of the scenario.
std::atomic<bool> off_main{false};

class Recorder final : public runtime::NativeExtension {
 public:
  void attached(runtime::ExtensionHost& host) override {
    host_ = &host;
    main_thread = std::this_thread::get_id();
    told.add("attached");
  }
  void run_event(const runtime::RunEvent& event) override {
    if (std::holds_alternative<runtime::run_event::Ready>(event)) told.add("ready");
  }
  void window_created(GtkWindow* window, runtime::WindowId, const std::string& label) override {
    note_thread();
    if (GTK_IS_WINDOW(window)) told.add("window:" + label);
  }
  void web_context_created(WebKitWebContext* context) override {
    note_thread();
    if (WEBKIT_IS_WEB_CONTEXT(context)) told.add("context");
  }
  void webview_created(WebKitWebView* view, const runtime::WebviewFacts& facts) override {
    note_thread();
    // An object of the wrong type adds no entry, so the scenario's comparison of the whole list
    // fails.
    if (!WEBKIT_IS_WEB_VIEW(view)) return;
    told.add("webview:" + facts.label);
    runtime::add_user_script(view, "window.__fromExtension = 42;", {.all_frames = false, .world = {}});
  }
  // The view alone does not say which window it belongs to, so the label is looked up through the
  // host. A null title or a view the host has no facts for is skipped.
  void title_changed(WebKitWebView* view) override {
    note_thread();
    const char* title = webkit_web_view_get_title(view);
    const auto facts = host_->webview(view);
    if (title && facts) told.add(std::string("title:") + facts->label + ":" + title);
  }

  // Null until attached() runs; public because the scenario posts work through it.
  runtime::ExtensionHost* host_ = nullptr;

 private:
  static void note_thread() {
    if (std::this_thread::get_id() != main_thread) off_main = true;
  }
};

// Shared between main(), which hands it to the runtime, and the scenario, which reaches the same
// object's host.
std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();

void scenario(const AppHandle& app) {
  auto main = app.get_webview("main");
  // The frame must have loaded too, or finding no script value in it below would prove nothing.
  e2e::wait_for_js(*main, "window.__pageReady === true && document.querySelector('iframe').contentWindow.__frameReady === true",
                   "the page and its frame");
  std::vector<std::string> made;
  // Ready and title changes may fall anywhere among the creation calls, so they are left out. What
  // remains must match exactly: a second "context" fails as surely as a swapped pair.
  for (const auto& entry : told.entries())
    if (entry != "ready" && !entry.starts_with("title:")) made.push_back(entry);
  e2e::check(made == std::vector<std::string>{"attached", "window:main", "context", "webview:main"},
             "the extension was not told of the runtime, window, context and web view once each, in order: " +
                 told.joined());
  e2e::check(told.count("ready") == 1, "the extension did not see the Ready run event: " + told.joined());

  e2e::check(e2e::eval_json(*main, "window.__fromExtension") == 42, "the extension's script did not run in the page");
  e2e::check(e2e::eval_json(*main, "document.querySelector('iframe').contentWindow.__fromExtension === undefined") ==
                 true,
             "the extension's top-frame script ran in a frame");

  (void)e2e::eval(*main, "document.title = 'from the page'");
  // At least one, since the same title may be reported more than once.
  e2e::wait_until([] { return told.count("title:main:from the page") >= 1; }, "the title change reaching the extension");

  // The posted work holds this local by reference, so the wait below must see it set before the
  // function returns.
  std::atomic<bool> ran_on_main{false};
  e2e::check(recorder->host_->post([&] { ran_on_main = std::this_thread::get_id() == main_thread; }).has_value(),
             "posting to the main thread was refused");
  e2e::wait_until([&] { return ran_on_main.load(); }, "the posted work running on the main thread");
  e2e::check(!off_main, "an extension callback ran off the main thread");
}

}  // namespace

int main() {
  e2e::start_watchdog();
  WindowConfig config;
  config.url = WebviewUrl::custom_protocol("test://localhost/index.html");
  auto builder = e2e::test_builder();
  builder.runtime(runtime::desktop_runtime({recorder}));
  builder.register_uri_scheme_protocol("test", e2e::file_scheme(e2e::pages_dir()));
  e2e::run_after_ready(std::move(builder), e2e::test_context({config}), scenario);
}
