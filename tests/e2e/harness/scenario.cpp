/*
 * Hosts one end-to-end scenario per process and reports it as a PASS or FAIL line and an exit
 * status. test_context() gives the process a home of its own, the builder helpers set up the
 * application and its test pages, and run_after_ready() runs the scenario on a second thread while
 * the event loop keeps going. The scenario drives pages through eval(), call() and the waiting
 * helpers. A failure on any thread goes through fail(), which ends the process at once, so helpers
 * use their results after it without another check.
 */
#include "harness/scenario.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <atomic>
#include <fstream>
#include <csignal>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>

#include <nlohmann/json.hpp>

#include "kestu/plugins/plugin_builder.hpp"
#include "kestu/acl/authority.hpp"
#include "kestu/manager/app_manager.hpp"
#include "kestu/manager/webview.hpp"
#include "kestu/plugins/global_api.hpp"

#include "kestu/runtime/factory.hpp"
#include "kestu/scripts/scripts.hpp"

namespace kestu::e2e {

namespace {

std::filesystem::path scenario_home;

// Hundreds of runs would otherwise leave their web data and shader caches behind.
void remove_scenario_home() {
  if (scenario_home.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(scenario_home, ignored);
}

[[noreturn]] void verdict(std::string_view line, int status) {
  // The line goes straight to the descriptor because _Exit need not flush stdio buffers. _Exit
  // also skips atexit handlers, hence the direct call to remove_scenario_home().
  const std::string text = fmt::format("{}\n", line);
  (void)!::write(STDOUT_FILENO, text.data(), text.size());
  remove_scenario_home();
  // The process ends here whatever else is running: a verdict is final.
  std::_Exit(status);
}

}  // namespace

void pass() { verdict("PASS", 0); }
void fail(std::string_view reason) { verdict(fmt::format("FAIL: {}", reason), 1); }

// Wraps the resolver so that `answered` runs when a response comes through, after the original has
// been given it. The message and access are moved out of `invoke`, so the caller has to go on with
// the returned Invoke.
Invoke with_answer_hook(Invoke& invoke, std::function<void()> answered) {
  InvokeResolver hooked(
      invoke.resolver.webview(),
      [original = invoke.resolver, answered = std::move(answered)](ipc::InvokeResponse response) {
        (void)original.return_result(std::move(response));
        answered();
      },
      invoke.resolver.command(), invoke.resolver.success_callback(), invoke.resolver.error_callback());
  return Invoke{std::move(invoke.message), hooked, std::move(invoke.access)};
}

void check_clean_output(const std::string& out) {
  for (const char* complaint : {"CRITICAL", "runtime error:", "AddressSanitizer", "answered twice"})
    check(out.find(complaint) == std::string::npos, fmt::format("the output has {:?}: {}", complaint, out.substr(0, 2000)));
}

// Redirects the descriptor itself, so output of C libraries and of child processes that inherit it
// is caught too, not only that of C++ streams.
StderrCapture::StderrCapture() {
  const char* dir = std::getenv("KESTU_E2E_CAPTURE_DIR");
  std::string path = fmt::format("{}/stderr-XXXXXX", dir && *dir ? dir : "/tmp");
  const int fd = ::mkstemp(path.data());
  if (fd < 0) fail("no temporary file for standard error");
  path_ = std::move(path);
  std::fflush(stderr);
  saved_ = ::dup(STDERR_FILENO);
  (void)::dup2(fd, STDERR_FILENO);
  ::close(fd);
}

// Call it once: it deletes the file and closes the saved descriptor. Flushing first puts buffered
// text into the file, and reading comes before the unlink because the file is opened by name.
std::string StderrCapture::finish() {
  std::fflush(stderr);
  std::ifstream in(path_, std::ios::binary);
  std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  (void)::unlink(path_.c_str());
  (void)::dup2(saved_, STDERR_FILENO);
  ::close(saved_);
  return text;
}
void check(bool condition, std::string_view what) {
  if (!condition) fail(what);
}

// The detached thread ends with the process, so a scenario that finishes in time needs no
// cancelling. The limit counts from this call.
void start_watchdog(std::chrono::seconds limit) {
  std::thread([limit] {
    std::this_thread::sleep_for(limit);
    fail(fmt::format("timed out after {} s", limit.count()));
  }).detach();
}

// Call it before other threads start, because setenv() may race with getenv() elsewhere, and
// before the application runs, so that its child processes inherit these paths.
Context test_context(std::vector<WindowConfig> windows) {
  // Every scenario gets a home of its own, so web data and XDG lookups never touch the user's.
  const auto home = std::filesystem::temp_directory_path() / fmt::format("kestu-e2e-{}", ::getpid());
  std::filesystem::create_directories(home);
  // Registered on the first call alone, while scenario_home is still empty, so the check has to
  // come before the assignment.
  if (scenario_home.empty()) std::atexit(remove_scenario_home);
  scenario_home = home;
  ::setenv("HOME", home.c_str(), 1);
  ::setenv("XDG_DATA_HOME", (home / ".local/share").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
  ::setenv("XDG_CACHE_HOME", (home / ".cache").c_str(), 1);

  Context ctx;
  ctx.config.product_name = "Kestu E2E";
  ctx.config.version = "0.1.0";
  ctx.config.identifier = "com.kestu.e2e";
  ctx.config.app.windows = std::move(windows);
  auto package = make_package_info("Kestu E2E", "0.1.0", "tests", "A scenario host", "kestu-e2e");
  if (!package) fail("package info");
  ctx.package_info = std::move(*package);
  return ctx;
}

Builder test_builder() {
  auto builder = Builder::make_default();
  builder.runtime(runtime::desktop_runtime());
  return builder;
}

// The page loads only with a builder that has the "test" scheme registered, as page_builder() and
// ipc_builder() do.
WindowConfig page_window(std::string_view page, std::string label) {
  WindowConfig config;
  config.label = std::move(label);
  config.url = WebviewUrl::custom_protocol(fmt::format("test://localhost/{}", page));
  return config;
}

Builder page_builder() {
  auto builder = test_builder();
  builder.register_uri_scheme_protocol("test", file_scheme(pages_dir()));
  return builder;
}

Builder ipc_builder(InvokeHandler handler, std::string& invoke_key) {
  auto builder = page_builder();
  invoke_key = builder.invoke_key();
  builder.invoke_handler(std::move(handler));
  return builder;
}

void with_global_api(Context& ctx) {
  ctx.config.app.with_global_api = true;
  ctx.global_api_scripts = plugins::global_api_scripts();
}

// The thread may outlive the caller, so `work` should own what it captures. An exception that
// escapes it terminates the process.
void in_background(std::function<void()> work) { std::thread(std::move(work)).detach(); }
void sleep_for(std::chrono::milliseconds ms) { std::this_thread::sleep_for(ms); }

// The condition is tested before the deadline, so it runs at least once even with a limit of zero.
// A condition that blocks is not cut short by the limit.
void wait_until(const std::function<bool()>& condition, std::string_view what, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) fail(fmt::format("gave up waiting: {}", what));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// Returns JSON text, not the bare value: "1 + 1" gives 2, "'a'" gives "a" with its quotes, and a
// thrown error gives an object with __evalError. The script is embedded as a JSON string literal
// and run by an indirect eval, which means global scope. It blocks until the answer arrives, so it
// belongs on the scenario's thread, not in an event handler.
std::string eval(const Webview& webview, const std::string& script) {
  // The page evaluates the script itself and hands back JSON text, so any result (a promise,
  // a function, an exception) comes back as an answer instead of a failed evaluation.
  const std::string wrapped = fmt::format(
      "(function(){{ try {{ const v = (0, eval)({}); const t = JSON.stringify(v === undefined ? null : v);"
      " return t === undefined ? 'null' : t; }} catch (e) {{ return JSON.stringify({{__evalError: String(e)}}); }} }})()",
      nlohmann::json(script).dump());
  auto [tx, rx] = util::oneshot::channel<std::string>();
  // The callback alone holds the sender: when WebKit cannot hand a result over (the web view
  // went during the evaluation) and the callback is dropped, the wait below ends at once.
  auto sent = webview.dispatcher().set(runtime::vm::EvaluateScriptWithCallback{
      wrapped, [sender = std::make_shared<util::oneshot::Sender<std::string>>(std::move(tx))](std::string result) {
        sender->send(std::move(result));
      }});
  if (!sent) fail(fmt::format("could not evaluate a script: {}", sent.error().message()));
  // A web view that goes away drops its pending evaluations, which closes the channel; a page
  // that never answers is the watchdog's to report.
  const std::optional<std::string> result = rx.recv();
  if (!result) fail(fmt::format("no result from script: {}", script));
  // The page's text arrives as a JSON string, so this parse takes off one layer; text that is not
  // JSON gives a discarded value, which fails the is_string() test.
  auto text = nlohmann::json::parse(*result, nullptr, false);
  if (!text.is_string()) fail(fmt::format("unexpected evaluation result {} of {}", *result, script));
  return text.get<std::string>();
}

void wait_for_js(const Webview& webview, const std::string& expression, std::string_view what) {
  // An exception counts as false, so an expression may name objects the page has yet to create;
  // the wait simply goes on.
  const std::string probe = fmt::format("(function(){{try{{return !!({});}}catch(e){{return false;}}}})()", expression);
  wait_until([&] { return eval(webview, probe) == "true"; }, what);
}

nlohmann::json eval_json(const Webview& webview, const std::string& script) {
  return nlohmann::json::parse(eval(webview, script));
}

// Runs a promise expression and returns {"ok": value} or {"err": reason}, for example {"ok": 3}
// for "Promise.resolve(3)". eval() cannot await, so the page stores the outcome in a global slot,
// numbered per call, that is polled and then read. The expression sits inside then(), so a
// synchronous throw also ends up as err.
nlohmann::json call(const Webview& webview, const std::string& promise) {
  static std::atomic<int> next{0};
  const std::string slot = fmt::format("window.__e2eCall{}", next++);
  (void)eval(webview, fmt::format("(function(){{ Promise.resolve().then(() => {0}).then("
                                  "(v) => {{ {1} = {{ ok: v === undefined ? null : v }}; }},"
                                  "(e) => {{ {1} = {{ err: e instanceof Error ? String(e) : e }}; }}); return 1; }})()",
                                  promise, slot));
  wait_for_js(webview, slot + " !== undefined", "the answer of " + promise.substr(0, 80));
  // Through JSON text, so an answer holding functions (an unlisten, say) still comes back.
  return nlohmann::json::parse(eval(webview, fmt::format("JSON.parse(JSON.stringify({}))", slot)));
}

std::shared_ptr<RuntimeAuthority> allow_local(const std::vector<std::string>& commands,
                                             const std::vector<std::string>& windows) {
  ResolvedTable table;
  for (const auto& cmd : commands) {
    auto entry = ResolvedCommand::make(ExecutionContext::local(), windows, {});
    if (!entry) fail(entry.error().message());
    table.allowed_commands[cmd].push_back(std::move(*entry));
  }
  table.has_app_manifest = true;
  return std::make_shared<RuntimeAuthority>(std::map<std::string, acl::Manifest>{}, std::move(table));
}

int serve_directory(const std::string& dir) {
  // The server prints nothing useful; its port is chosen here and handed to it.
  for (int attempt = 0; attempt < 20; ++attempt) {
    // Ports fall in 20000 to 49999 and depend on the process id, so scenarios running side by side
    // tend to start apart: process 1000 tries 27000, then 27131.
    const int port = 20000 + static_cast<int>((::getpid() * 7 + attempt * 131) % 30000);
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::execlp("python3", "python3", "-m", "http.server", std::to_string(port).c_str(), "--bind", "127.0.0.1",
               "--directory", dir.c_str(), static_cast<char*>(nullptr));
      // _Exit keeps the child from running the atexit handlers it inherited, one of which deletes
      // the scenario's home. Reached only when python3 cannot be started.
      std::_Exit(127);
    }
    static std::vector<pid_t> servers;
    servers.push_back(pid);
    std::atexit([] {
      for (pid_t p : servers) ::kill(p, SIGTERM);
    });
    // Up to 100 tries, 50 ms apart, give the server about five seconds to accept a connection.
    for (int i = 0; i < 100; ++i) {
      const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in addr{};
      addr.sin_family = AF_INET;
      addr.sin_port = htons(static_cast<std::uint16_t>(port));
      addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      const bool up = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
      ::close(fd);
      if (up) return port;
      int status = 0;
      if (::waitpid(pid, &status, WNOHANG) == pid) break;  // port taken: try another
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  fail("could not start a loopback HTTP server");
}

std::string pages_dir() {
  const char* dir = std::getenv("KESTU_E2E_DIR");
  return std::string(dir ? dir : ".") + "/pages";
}

UriSchemeHandler file_scheme(std::string dir) {
  return [dir](const std::string&, HttpRequest request, UriSchemeResponder responder) {
    HttpResponse response;
    response.headers.emplace_back("Access-Control-Allow-Origin", "*");
    const auto path_start = request.uri.find('/', request.uri.find("://") + 3);
    std::string path = path_start == std::string::npos ? "/" : request.uri.substr(path_start);
    path = path.substr(0, path.find_first_of("?#"));
    if (request.method == "OPTIONS") {
      response.headers.emplace_back("Access-Control-Allow-Headers", "*");
      response.headers.emplace_back("Access-Control-Allow-Methods", "*");
      return responder.respond(std::move(response));
    }
    if (request.method == "POST" && path == "/echo") {
      // Sends back the method, the body and the headers starting with "x-kestu-", with their names
      // lower-cased so that a test need not care about case. The body has to be UTF-8, since
      // dump() throws on other bytes.
      nlohmann::json echo{{"method", request.method}, {"body", std::string(request.body.begin(), request.body.end())}};
      for (const auto& [name, value] : request.headers) {
        std::string lower = name;
        for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (lower.starts_with("x-kestu-")) echo["headers"][lower] = value;
      }
      const std::string text = echo.dump();
      response.headers.emplace_back("Content-Type", "application/json");
      response.body.assign(text.begin(), text.end());
      return responder.respond(std::move(response));
    }
    if (path == "/") path = "/index.html";
    std::ifstream file(dir + path, std::ios::binary);
    if (!file) {
      response.status = 404;
      return responder.respond(std::move(response));
    }
    response.body.assign(std::istreambuf_iterator<char>(file), {});
    const bool html = path.ends_with(".html");
    // A name without the .html ending goes out as JavaScript, so another kind of asset needs a
    // case here.
    response.headers.emplace_back("Content-Type", html ? "text/html" : "application/javascript");
    responder.respond(std::move(response));
  };
}

void EventLog::add(std::string entry) {
  std::lock_guard lock(mutex_);
  entries_.push_back(std::move(entry));
}
// A copy, so the caller can walk it while other threads go on adding.
std::vector<std::string> EventLog::entries() const {
  std::lock_guard lock(mutex_);
  return entries_;
}
std::size_t EventLog::count(std::string_view entry) const {
  std::lock_guard lock(mutex_);
  return static_cast<std::size_t>(std::count(entries_.begin(), entries_.end(), entry));
}
std::string EventLog::joined() const {
  std::lock_guard lock(mutex_);
  return fmt::format("{}", fmt::join(entries_, ", "));
}

std::string describe(const RunEvent& event) {
  if (const auto* w = std::get_if<run_event::WindowEvent>(&event)) {
    // Indexed by the position of the event's alternative, so the names have to keep the variant's
    // order; a ninth alternative would read past the array.
    static constexpr const char* kKinds[] = {"Resized",           "Moved",    "CloseRequested", "Destroyed",
                                             "Focused",           "ScaleFactorChanged", "DragDrop", "ThemeChanged"};
    return fmt::format("WindowEvent:{}:{}", w->label, kKinds[w->event.index()]);
  }
  return run_event_name(event);
}

// The log is held by reference and has to outlive the application. `also` gets MainEventsCleared
// too, which the log leaves out, and runs after the entry was added, so it can find its own event
// in the log.
std::unique_ptr<Plugin> recorder_plugin(EventLog& log, std::function<void(const AppHandle&, const RunEvent&)> also) {
  auto plugin = PluginBuilder("recorder")
                    .on_event([&log, also](const AppHandle& app, const RunEvent& event) {
                      if (!std::holds_alternative<run_event::MainEventsCleared>(event)) log.add(describe(event));
                      if (also) also(app, event);
                    })
                    .try_build();
  if (!plugin) fail("recorder plugin");
  return std::move(*plugin);
}

// A run goes from Ready to the scenario's thread, then to closing the windows and the Exit event,
// where PASS is printed. This function never returns: run() coming back is a failure, so a pass
// leaves through a normal exit inside run(). body_returned is static, so one process runs one
// scenario.
void run_after_ready(Builder builder, Context ctx, void (*scenario)(const AppHandle&)) {
  // Set by the scenario's thread before it ends the application, so an Exit that finds it
  // unset can only mean the program ended while the scenario was still checking.
  static std::atomic<bool> body_returned{false};
  auto plugin = PluginBuilder("scenario")
                    .on_event([scenario](const AppHandle& app, const RunEvent& event) {
                      if (std::holds_alternative<run_event::Ready>(event)) {
                        // eval() and the waits block, so the body cannot run on the thread that
                        // delivers events.
                        in_background([app, scenario] {
                          scenario(app);
                          // Stored before any window goes, because closing the last one can bring
                          // the Exit event that reads it.
                          body_returned.store(true, std::memory_order_release);
                          // The application ends the normal way: its last window goes. A window
                          // may go with another (a child with its parent), and the loop may
                          // already have ended then, so a refused request is no failure; a
                          // window that stays keeps the program running into the watchdog.
                          for (const auto& window : app.manager().windows.snapshot()) (void)window.destroy();
                        });
                      }
                      if (std::holds_alternative<run_event::Exit>(event)) {
                        if (!body_returned.load(std::memory_order_acquire))
                          fail("the program exited before the scenario body returned");
                        // Said, not ended here: the process still goes through its normal
                        // exit, whose status and clean-up (and leak check) the verdict
                        // depends on too.
                        std::puts("PASS");
                        std::fflush(stdout);
                      }
                    })
                    .try_build();
  if (!plugin) fail("scenario plugin");
  builder.plugin(std::move(*plugin));
  if (auto r = std::move(builder).run(std::move(ctx)); !r) fail(r.error().message());
  fail("the event loop returned without an Exit");
}

}  // namespace kestu::e2e
