// The opener's commands from a local page of window main, under the client's own access table:
// open_url starts the default handler (a recording program of this test, first on PATH) with
// exactly the URL, refuses a named program and URLs outside the scope, treats "inAppBrowser" as
// the default handler, and reports a handler that cannot start. reveal_item_in_dir talks to a
// file-manager stand-in on the private session bus, and without one to a portal stand-in that
// must receive a descriptor of the first item.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "kestu/acl/authority.hpp"
#include "kestu/manager/app_handle.hpp"
#include "kestu/manager/webview.hpp"
#include "kestu/plugins/opener/plugin.hpp"
#include "kestu/plugins/global_api.hpp"
#include "harness/scenario.hpp"
#include "tovra/capabilities/authority.hpp"

// Drives the opener from the page and judges it by two results: the answer the page's promise
// settled with, and text files written by helper programs started outside the app. The URL cases
// choose the handler through PATH, while the reveal cases choose it by which Standin is alive, so
// their block scopes are part of the test. Both groups keep their files below one shared directory
// that scenario sets first, and both change process-wide state: PATH and the current directory.
extern char** environ;

using namespace kestu;
using Json = nlohmann::json;
namespace fs = std::filesystem;

namespace {

fs::path work;

// A file that does not exist yet reads as empty text, so the waits can poll a record before its
// program has written anything.
std::string read(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The temporary stream closes at the end of its statement, so the text is on file and no writer is
// left open when the program is first executed.
void write_program(const fs::path& path, const std::string& text) {
  std::ofstream(path) << text;
  fs::permissions(path, fs::perms::owner_all);
}

// One line per argument, then "--", so every start is seen whole.
std::string recorder(const fs::path& record) {
  // Appends rather than truncates, so successive launches add up in one record. "$@" in quotes
  // keeps an argument with spaces on a single line.
  return fmt::format("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '{0}'; done\necho -- >> '{0}'\n",
                     record.string());
}

// The launches recorded so far, each the list of its arguments.
std::vector<std::vector<std::string>> launches(const fs::path& record) {
  // Starts with one open launch, and each "--" opens the next. A record of "u", "--" gives [[u],
  // []].
  std::vector<std::vector<std::string>> out(1);
  std::istringstream in(read(record));
  for (std::string line; std::getline(in, line);) {
    if (line == "--") out.emplace_back();
    else out.back().push_back(line);
  }
  // Drops the launch still open at the end: [[u], []] becomes [[u]]. A handler caught before its
  // "--" is therefore not counted, and an empty record gives no launches.
  out.pop_back();
  return out;
}

Json call(const Webview& page, const std::string& promise) { return e2e::call(page, promise); }
Json err(const std::string& text) { return Json{{"err", text}}; }
const Json kOk = Json{{"ok", nullptr}};

// Compares the whole answer, so the exact error text counts, not just the fact of a refusal.
void check_call(const Webview& page, const std::string& promise, const Json& want) {
  const Json got = call(page, promise);
  e2e::check(got == want, fmt::format("{} answered {}, expected {}", promise, got.dump(), want.dump()));
}

void open_url_cases(const Webview& page) {
  const fs::path bin = work / "bin", record = work / "launched";
  fs::create_directories(bin);
  write_program(bin / "xdg-open", recorder(record));
  // Copied into a string before setenv, which may invalidate the pointer getenv returned.
  const std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", (bin.string() + ":" + old_path).c_str(), 1);

  // The space, quotes, $, # and parentheses would be split or expanded by a shell, and the space
  // would change under percent-encoding. Finding the same text as a single argument rules out
  // both.
  const std::string url = "https://example.org/a b?q=1&r='x'#$(frag)";
  check_call(page, "__KESTU__.opener.openUrl(" + Json(url).dump() + ")", kOk);
  // The answer can arrive before the handler has written its record, hence the wait.
  e2e::wait_until([&] { return launches(record).size() == 1; }, "the handler started for the URL");
  e2e::check(launches(record)[0] == std::vector<std::string>{url}, "the handler got: " + read(record));

  check_call(page, "__KESTU__.opener.openUrl('https://example.org/', 'firefox')",
             err("Not allowed to open url https://example.org/ with firefox"));
  check_call(page, "__KESTU__.opener.openUrl('file:///etc/passwd')", err("Not allowed to open url file:///etc/passwd"));
  check_call(page, "__KESTU__.opener.openUrl('ftp://example.org/x')", err("Not allowed to open url ftp://example.org/x"));
  check_call(page, "__KESTU__.opener.openUrl('https://example.org/in-app', 'inAppBrowser')", kOk);
  e2e::wait_until([&] { return launches(record).size() == 2; }, "the default handler started for inAppBrowser");
  // Slot 1 follows the first URL directly, so a launch recorded for one of the three refusals in
  // between would sit here instead.
  e2e::check(launches(record)[1] == std::vector<std::string>{"https://example.org/in-app"},
             "refused URLs were launched, or inAppBrowser was not: " + read(record));

  // Every handler of the chain is found but none can be executed (no such interpreter).
  const fs::path broken = work / "broken";
  fs::create_directories(broken);
  // PATH becomes this directory alone, so no working handler can be found further along. Executing
  // a script whose interpreter is missing fails with ENOENT, which is the os error 2 expected
  // below.
  for (const char* name : {"xdg-open", "gio", "gnome-open", "kde-open"})
    write_program(broken / name, "#!/nonexistent/interpreter\n");
  ::setenv("PATH", broken.c_str(), 1);
  check_call(page, "__KESTU__.opener.openUrl('https://example.org/')", err("No such file or directory (os error 2)"));
  ::setenv("PATH", old_path.c_str(), 1);
}

class Standin {
 public:
  // Returns only once the program has written its "ready" line, so a call made after construction
  // finds it on the bus. The strings exist because argv needs writable characters, and they must
  // outlive the spawn call.
  Standin(const char* role, fs::path record) : record_(std::move(record)) {
    const char* program = std::getenv("KESTU_E2E_DBUS_STANDIN");
    if (!program) e2e::fail("KESTU_E2E_DBUS_STANDIN names no program");
    std::string role_text = role, record_text = record_.string();
    char* argv[] = {const_cast<char*>(program), role_text.data(), record_text.data(), nullptr};
    // posix_spawn returns the error number itself instead of setting errno. Passing environ gives
    // the child the same session bus settings as this process.
    if (posix_spawn(&pid_, program, nullptr, nullptr, argv, environ) != 0) e2e::fail("the stand-in did not start");
    e2e::wait_until([&] { return read(record_).starts_with("ready\n"); }, std::string(role) + " stand-in on the bus");
  }
  // Waiting for the process to end, not just signalling it, closes its bus connection before the
  // next block starts, so the following case cannot still reach it.
  ~Standin() {
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
  // Leaves out the "ready" line, so the result holds only requests, in order of arrival.
  [[nodiscard]] std::vector<std::string> calls() const {
    std::vector<std::string> out;
    std::istringstream in(read(record_));
    for (std::string line; std::getline(in, line);)
      if (line != "ready") out.push_back(line);
    return out;
  }

 private:
  fs::path record_;
  pid_t pid_ = -1;
};

void reveal_cases(const Webview& page) {
  // Resolves symbolic links in the temporary path, so the expected URIs are built from the real
  // location.
  const fs::path files = fs::canonical(work) / "files";
  fs::create_directories(files / "sub");
  const fs::path spaced = files / "my file ü.txt", plain = files / "sub" / "b.txt";
  std::ofstream(spaced) << "x";
  std::ofstream(plain) << "x";
  // Written out by hand, not computed: the space becomes %20 and ü its two UTF-8 bytes, %C3%BC,
  // while the slashes stay.
  const std::string spaced_uri = "file://" + files.string() + "/my%20file%20%C3%BC.txt";
  const std::string plain_uri = "file://" + files.string() + "/sub/b.txt";
  // Passes the JSON on as the script argument, so the cases can send a list or, as with
  // Json("..."), a bare string.
  const auto reveal = [&](const Json& paths) { return call(page, "__KESTU__.opener.revealItemInDir(" + paths.dump() + ")"); };

  {
    Standin manager("filemanager", work / "filemanager.calls");
    e2e::check(reveal(Json{spaced.string(), plain.string()}) == kOk, "revealing two files failed");
    // Relative to the program's current directory, with ".." in it.
    if (::chdir(files.c_str()) != 0) e2e::fail("chdir");
    e2e::check(reveal(Json("sub/../sub/b.txt")) == kOk, "revealing a relative path failed");
    // One missing path fails the whole call: the existing file beside it is not shown either, and
    // the list below has no entry for this call.
    e2e::check(reveal(Json{plain.string(), "/nonexistent/kestu-e2e"}) == err("No such file or directory (os error 2)"),
               "a missing file did not fail as an I/O error");
    e2e::check(reveal(Json::array()) == kOk, "revealing nothing failed");
    // Three entries for four calls: two files in the order given, the relative path resolved to
    // its absolute URI, and the empty list, which still reaches the file manager.
    const std::vector<std::string> want = {"ShowItems '' " + spaced_uri + " " + plain_uri, "ShowItems '' " + plain_uri,
                                           "ShowItems ''"};
    e2e::check(manager.calls() == want, "the file manager got: " + Json(manager.calls()).dump());
  }
  {
    Standin portal("portal", work / "portal.calls");
    e2e::check(reveal(Json{spaced.string(), plain.string()}) == kOk, "the portal fallback failed");
    e2e::check(reveal(Json::array())["err"].is_string(), "an empty list went to the portal");
    // Two files were asked for but only the first appears, and the empty list added no request.
    const std::vector<std::string> want = {"OpenDirectory '' " + spaced.string()};
    e2e::check(portal.calls() == want, "the portal got: " + Json(portal.calls()).dump());
  }
  e2e::check(reveal(Json(plain.string()))["err"].is_string(), "revealing with neither on the bus succeeded");
}

void scenario(const AppHandle& app) {
  auto page = app.get_webview("main");
  e2e::check(page.has_value(), "no web view main");
  e2e::wait_for_js(*page, "document.readyState === 'complete' && !!window.__KESTU__ && !!window.__KESTU__.opener",
                   "the local page with the opener's API");
  work = fs::temp_directory_path() / fmt::format("kestu-e2e-opener-{}", ::getpid());
  // Records are appended to, so leftovers from an earlier process with the same id would be
  // counted as launches.
  fs::remove_all(work);
  fs::create_directories(work);
  open_url_cases(*page);
  reveal_cases(*page);
  fs::remove_all(work);
}

}  // namespace

int main() {
  e2e::start_watchdog();
  auto window = e2e::page_window("index.html");
  Context ctx = e2e::test_context({window});
  // Takes the client's own table, so the refusals tested come from its real scope rather than from
  // rules written for the test.
  ctx.runtime_authority = std::make_shared<RuntimeAuthority>(tovra::make_runtime_authority());
  e2e::with_global_api(ctx);
  auto builder = e2e::page_builder();
  builder.plugin(opener::plugin());
  e2e::run_after_ready(std::move(builder), std::move(ctx), scenario);
}
