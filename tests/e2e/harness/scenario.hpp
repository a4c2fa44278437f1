#pragma once
// What an end-to-end scenario host needs: a test context, a builder on the real GTK runtime,
// a verdict (PASS, or FAIL with the reason, on standard output and in the exit status), a
// watchdog, and a thread-safe log of what happened.
//
// A scenario is one .cpp file under scenarios/ with a main(); register it with one line in
// tests/e2e/CMakeLists.txt: kestu_e2e_scenario(<name>).
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "kestu/app/builder.hpp"
#include "kestu/config/context.hpp"
#include "kestu/config/window_config.hpp"
#include "kestu/dispatch/invoke.hpp"

#include <nlohmann/json.hpp>

namespace kestu::e2e {

[[noreturn]] void pass();
[[noreturn]] void fail(std::string_view reason);
// Fails the scenario with `what` when the condition does not hold.
void check(bool condition, std::string_view what);

// Fails the scenario if it has not ended after this long (so a hang is a failure, not a stall).
void start_watchdog(std::chrono::seconds limit = std::chrono::seconds(180));

// A context with these windows (default: one default window "main"), the scenario's own
// identifier, and data directories under a fresh temporary home.
Context test_context(std::vector<WindowConfig> windows = {WindowConfig{}});

// The application builder on the real GTK runtime.
Builder test_builder();

// The set-up most scenarios share, each a line of main() instead of a paragraph:
// A window (label "main" unless given) on `page`, a path under the scenario pages (pages_dir())
// as the test scheme serves them: test://localhost/<page>.
WindowConfig page_window(std::string_view page, std::string label = "main");
// test_builder() with the test scheme serving the scenario pages.
Builder page_builder();
// page_builder() with this command handler; `invoke_key` receives the builder's key, which
// scenarios that speak the IPC protocol by hand put in their requests.
Builder ipc_builder(InvokeHandler handler, std::string& invoke_key);
// Turns on the global page API, with its scripts.
void with_global_api(Context& ctx);

// Runs `work` on a thread of its own, so that it may wait for the main thread.
void in_background(std::function<void()> work);
// Sleeps on the calling (non-main) thread.
void sleep_for(std::chrono::milliseconds ms);

// Waits (on a worker thread) until the condition holds; fails the scenario after `limit`. The
// limit only turns a condition that never comes into a named failure: it is not a measure of
// how fast anything should be, so it stays far above any machine's time.
void wait_until(const std::function<bool()>& condition, std::string_view what,
                std::chrono::milliseconds limit = std::chrono::seconds(90));

// Runs a script in the page and returns its result as JSON text ("null" for undefined).
// Worker threads only: it waits for the main thread.
std::string eval(const Webview& webview, const std::string& script);
// The same, parsed.
nlohmann::json eval_json(const Webview& webview, const std::string& script);
// Evaluates `expression` until it is true (as JSON), or fails the scenario.
void wait_for_js(const Webview& webview, const std::string& expression, std::string_view what);

// Runs a promise-valued expression in the page and answers {"ok": value} or {"err": reason}.
nlohmann::json call(const Webview& webview, const std::string& promise);

// An access table that lets local pages in these windows call these commands.
std::shared_ptr<RuntimeAuthority> allow_local(const std::vector<std::string>& commands,
                                             const std::vector<std::string>& windows = {"main"});

// A loopback HTTP server (python3's http.server) serving `dir` on 127.0.0.1; stopped at exit.
// Returns the port.
int serve_directory(const std::string& dir);

// Where the scenario pages live: tests/e2e/pages.
std::string pages_dir();

// A custom-scheme handler that serves files from `dir` (GET), and answers POST to /echo with
// a JSON object of the method, body and the request's x-kestu-* headers.
UriSchemeHandler file_scheme(std::string dir);

// A log of names of what happened, shared between threads.
class EventLog {
 public:
  void add(std::string entry);
  [[nodiscard]] std::vector<std::string> entries() const;
  [[nodiscard]] std::size_t count(std::string_view entry) const;
  [[nodiscard]] std::string joined() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> entries_;
};

// "Ready", "WindowEvent:main:Resized", "ExitRequested", ...; MainEventsCleared is left out by
// callers that do not care for it.
std::string describe(const RunEvent& event);

// A plugin that adds every run event it sees to the log, and may act on it.
std::unique_ptr<Plugin> recorder_plugin(EventLog& log, std::function<void(const AppHandle&, const RunEvent&)> also = {});

// Sends this process's standard error (and so the web processes', which inherit it) to a file
// until `finish` hands back what was written and puts standard error back. The file lies in
// the directory run_scenario.sh names, which shows it when the scenario fails: a sanitizer that
// stops the program before `finish` would otherwise leave its report unseen.
class StderrCapture {
 public:
  StderrCapture();
  std::string finish();

 private:
  std::string path_;
  int saved_ = -1;
};

// The same call, answered by its own responder, after which `answered` runs: a scenario counts
// what reached the page's side without standing in for the answer.
Invoke with_answer_hook(Invoke& invoke, std::function<void()> answered);

// Holds the workers of a command until the scenario lets them through, so that a window can be
// closed or a web process killed while calls are in flight.
class Gate {
 public:
  void open() {
    {
      std::lock_guard lock(mutex_);
      open_ = true;
    }
    cv_.notify_all();
  }
  [[nodiscard]] bool is_open() {
    std::lock_guard lock(mutex_);
    return open_;
  }
  // False when the gate stayed shut for `limit`.
  [[nodiscard]] bool pass(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return cv_.wait_for(lock, limit, [this] { return open_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool open_ = false;
};

// Fails the scenario when captured output holds what no clean run writes: a GLib CRITICAL, a
// sanitizer report, or an answer given twice.
void check_clean_output(const std::string& out);

// Runs the application; once it is Ready, `scenario` runs on a thread of its own. When it
// returns, the harness closes every window still open, and the scenario passes when the program
// then exits normally. A program that exits before the scenario has returned fails, whatever
// the scenario has checked so far: the scenario must leave the ending to the harness.
void run_after_ready(Builder builder, Context ctx, void (*scenario)(const AppHandle&));

}  // namespace kestu::e2e
