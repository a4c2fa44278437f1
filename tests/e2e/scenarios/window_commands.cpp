// The window command set from a real page, through the real bridge and access table, checked
// from outside the program where it has an effect there: the X window's name, size and hints,
// the requests a window manager receives (an xclient stands in for one, with a work area that
// leaves 27 pixels at the top), the cursor the pointer shows, the launcher entry's signal on the
// session bus. The drag-region script is pressed in the same page, with synthetic events for its
// table of markers and with real X input for the move and the maximize it starts.
#include <fmt/format.h>
#include <gio/gio.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "kestu/acl/authority.hpp"
#include "kestu/manager/app_manager.hpp"
#include "kestu/manager/webview.hpp"
#include "kestu/plugins/global_api.hpp"
#include "harness/scenario.hpp"

using namespace kestu;
using Json = nlohmann::json;

namespace {

// Runs the xclient tool and answers its standard output without the final newline.
std::string xclient(std::vector<std::string> args) {
  args.insert(args.begin(), std::getenv("KESTU_E2E_XCLIENT"));
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  gchar* out = nullptr;
  gint status = 0;
  GError* error = nullptr;
  if (!g_spawn_sync(nullptr, argv.data(), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, &out, nullptr, &status, &error)) {
    const std::string why = error ? error->message : "unknown";
    g_clear_error(&error);
    e2e::fail("xclient did not run: " + why);
  }
  std::string text = out ? out : "";
  g_free(out);
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

// The X id of the mapped window with this title, as the window manager's lines name it.
std::string x_window(const std::string& title) {
  const std::string found = xclient({"wait", title});
  return found.substr(0, found.find(' '));
}

// The stand-in window manager: its requests, one line each, as it received them.
class WindowManager {
 public:
  void start() {
    std::string tool = std::getenv("KESTU_E2E_XCLIENT");
    int out[2];
    if (::pipe(out) != 0) e2e::fail("pipe");
    pid_ = ::fork();
    if (pid_ == 0) {
      // A verdict ends this program at once; the stand-in must not outlive it.
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);
      ::dup2(out[1], STDOUT_FILENO);
      ::close(out[0]);
      ::close(out[1]);
      ::execl(tool.c_str(), tool.c_str(), "wm", static_cast<char*>(nullptr));
      std::_Exit(127);
    }
    ::close(out[1]);
    FILE* lines = ::fdopen(out[0], "r");
    char buffer[512];
    // GTK asks once, when it first needs to, whether a window manager is there: it must be
    // before the first window is made.
    if (!std::fgets(buffer, sizeof buffer, lines) || std::string(buffer) != "ready\n") e2e::fail("the stand-in window manager did not start");
    std::thread([this, lines] {
      char line[512];
      while (std::fgets(line, sizeof line, lines)) {
        std::string text(line);
        if (!text.empty() && text.back() == '\n') text.pop_back();
        std::lock_guard lock(mutex_);
        lines_.push_back(std::move(text));
      }
    }).detach();
  }

  std::size_t mark() const {
    std::lock_guard lock(mutex_);
    return lines_.size();
  }
  // Whether a line after `from` starts with `prefix`.
  bool saw(std::size_t from, const std::string& prefix) const {
    std::lock_guard lock(mutex_);
    for (std::size_t i = from; i < lines_.size(); ++i)
      if (lines_[i].starts_with(prefix)) return true;
    return false;
  }
  std::string since(std::size_t from) const {
    std::lock_guard lock(mutex_);
    std::string out;
    for (std::size_t i = from; i < lines_.size(); ++i) out += lines_[i] + "; ";
    return out;
  }

 private:
  pid_t pid_ = -1;
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

WindowManager wm;

// Polls until the condition holds: X answers in its own time. The bound only names a failure.
template <class F>
void eventually(F&& condition, const std::string& what) {
  e2e::wait_until(condition, what);
}

Json ok(const Webview& page, const std::string& promise) {
  auto answer = e2e::call(page, promise);
  if (!answer.contains("ok")) e2e::fail(promise + " was refused: " + answer.dump());
  return answer["ok"];
}

std::string err(const Webview& page, const std::string& promise) {
  auto answer = e2e::call(page, promise);
  if (!answer.contains("err")) e2e::fail(promise + " was not refused: " + answer.dump());
  return answer["err"].is_string() ? answer["err"].get<std::string>() : answer["err"].dump();
}

const std::string kWin = "window.__KESTU__.window.getCurrentWindow()";
const std::string kInvoke = "window.__KESTU__.core.invoke";

void queries(const Webview& main) {
  // Each query of the 1200 x 820 window at scale 1, with its real value.
  const std::vector<std::pair<std::string, Json>> fixed = {
      {"scaleFactor()", 1},
      {"innerSize().then((s) => [s.width, s.height])", Json::array({1200, 820})},
      // No frame around it: the stand-in manager decorates nothing.
      {"outerSize().then((s) => [s.width, s.height])", Json::array({1200, 820})},
      {"isFullscreen()", false},
      {"isMinimized()", false},
      {"isMaximized()", false},
      {"isDecorated()", true},
      {"isResizable()", true},
      {"isMaximizable()", true},
      {"isMinimizable()", true},
      {"isClosable()", true},
      {"isVisible()", true},
      {"isEnabled()", true},
      {"isAlwaysOnTop()", false},
      {"title()", "Window Commands"},
  };
  for (const auto& [query, expected] : fixed) {
    const Json got = ok(main, kWin + "." + query);
    e2e::check(got == expected, fmt::format("{} answered {}, not {}", query, got.dump(), expected.dump()));
  }
  e2e::check(ok(main, kWin + ".isFocused()").is_boolean(), "isFocused is not a boolean");
  const Json theme = ok(main, kWin + ".theme()");
  e2e::check(theme == "light" || theme == "dark", "theme answered " + theme.dump());

  // Centred on the monitor's work area, the configured window sits at (360, 143).
  const Json inner = ok(main, kWin + ".innerPosition().then((p) => [p.x, p.y])");
  const Json outer = ok(main, kWin + ".outerPosition().then((p) => [p.x, p.y])");
  e2e::check(inner == Json::array({360, 143}) && outer == inner,
             "the centred window is at " + inner.dump() + " / " + outer.dump());

  // Monitors as they come over the wire, keys in their order, the work area from the manager.
  const Json expected_monitor = Json::parse(
      R"({"size":{"width":1920,"height":1080},"position":{"x":0,"y":0},)"
      R"("workArea":{"position":{"x":0,"y":27},"size":{"width":1920,"height":1053}},"scaleFactor":1})");
  const std::string keys = "(m) => m && [Object.keys(m), Object.keys(m.workArea), Object.keys(m.size), Object.keys(m.position)]";
  const Json expected_keys = Json::parse(R"([["name","size","position","workArea","scaleFactor"],["position","size"],["width","height"],["x","y"]])");
  for (const std::string command : {"current_monitor", "primary_monitor", "monitor_from_point", "available_monitors"}) {
    const std::string args = command == "monitor_from_point" ? "{ x: 100, y: 100 }" : "{}";
    Json monitor = ok(main, fmt::format("{}('plugin:window|{}', {})", kInvoke, command, args));
    if (monitor.is_array()) {
      e2e::check(monitor.size() == 1, "available_monitors answered " + monitor.dump());
      monitor = monitor[0];
    }
    const Json order = ok(main, fmt::format("{}('plugin:window|{}', {}).then((m) => Array.isArray(m) ? m[0] : m).then({})",
                                            kInvoke, command, args, keys));
    e2e::check(order == expected_keys, command + " keys " + order.dump());
    e2e::check(monitor.contains("name") && (monitor["name"].is_string() || monitor["name"].is_null()),
               command + " name " + monitor.dump());
    monitor.erase("name");
    e2e::check(monitor == expected_monitor, command + " answered " + monitor.dump());
  }
  e2e::check(ok(main, kInvoke + "('plugin:window|monitor_from_point', { x: -5000, y: 10 })").is_null(),
             "a point off every monitor has a monitor");
  // The classes the namespace hands back.
  e2e::check(ok(main, "window.__KESTU__.window.currentMonitor().then((m) => m.workArea.size instanceof "
                      "window.__KESTU__.dpi.PhysicalSize && m.workArea.position.y)") == 27,
             "currentMonitor does not wrap the work area");

  // The pointer, in floats, where set_cursor_position put it relative to the window.
  (void)ok(main, kWin + ".setCursorPosition(new window.__KESTU__.dpi.PhysicalPosition(40, 50))");
  eventually([&] { return ok(main, "window.__KESTU__.window.cursorPosition().then((p) => [p.x, p.y])") == Json::array({400.0, 193.0}); },
             "the cursor at (400, 193)");
  e2e::check(ok(main, kInvoke + "('plugin:window|cursor_position').then((p) => typeof p.x === 'number' && Object.keys(p).join())") == "x,y",
             "cursor_position is not {x, y}");
}

void arguments(const Webview& main) {
  // "" is the caller's own window, like no label; an unknown one is not found.
  e2e::check(ok(main, kInvoke + "('plugin:window|title', { label: '' })") == "Window Commands", "label \"\"");
  e2e::check(ok(main, kInvoke + "('plugin:window|title', { label: null })") == "Window Commands", "label null");
  e2e::check(err(main, kInvoke + "('plugin:window|title', { label: 'nobody' })") == "window not found", "unknown label");
  e2e::check(err(main, kWin + ".setTitle(5)") ==
                 "invalid args `value` for command `set_title`: invalid type: integer `5`, expected a string",
             "set_title with a number");
  // The label is read before the value: a bad label is the answer even with a bad value.
  e2e::check(err(main, kInvoke + "('plugin:window|set_title', { label: 7, value: 5 })").starts_with("invalid args `label`"),
             "label is not decoded first");
  e2e::check(err(main, kInvoke + "('plugin:window|set_title', {})") ==
                 "invalid args `value` for command `set_title`: command set_title missing required key value",
             "set_title without a value");
  // Exact names only; the page API's methods for commands this platform lacks fail as unknown.
  e2e::check(err(main, kInvoke + "('plugin:window|Set_Title', { value: 'x' })") == "Command Set_Title not found",
             "a name in other letter case was taken");
  for (const auto& [method, command] : std::vector<std::pair<std::string, std::string>>{
           {"setBadgeLabel('3')", "set_badge_label"},
           {"setOverlayIcon(null)", "set_overlay_icon"},
           {"activityName()", "activity_name"},
           {"sceneIdentifier()", "scene_identifier"}})
    e2e::check(err(main, kWin + "." + method) == fmt::format("Command {} not found", command), method + " was answered");
  e2e::check(ok(main, kWin + ".title()") == "Window Commands", "a refused set_title changed the title");
}

void setters(const Webview& main) {
  const std::string id = x_window("Window Commands");

  (void)ok(main, kWin + ".setTitle('Umbenannt ✓')");
  eventually([&] { return xclient({"count", "Umbenannt ✓"}) == "1"; }, "the X window named after set_title");

  (void)ok(main, kWin + ".setSize(new window.__KESTU__.dpi.LogicalSize(900, 600))");
  eventually([&] { return xclient({"wait", "Umbenannt ✓"}).ends_with(" 900x600"); }, "the X window at 900 x 600");

  (void)ok(main, kWin + ".setMinSize(new window.__KESTU__.dpi.PhysicalSize(1000, 700))");
  eventually([&] { return xclient({"hints", "Umbenannt ✓"}).starts_with("min 1000x700 "); }, "min size 1000 x 700 in the hints");
  (void)ok(main, kWin + ".setMinSize(null)");
  eventually([&] {
               const auto hints = xclient({"hints", "Umbenannt ✓"});
               return !hints.starts_with("min 1000x700 ") && hints.starts_with("min ");
             },
             "the min size removed from the hints");
  (void)ok(main, kWin + ".setSizeConstraints({ maxWidth: 950, maxHeight: { Physical: 650 } })");
  eventually([&] { return xclient({"hints", "Umbenannt ✓"}).ends_with(" max 950x650"); }, "max size from the constraints");
  (void)ok(main, kWin + ".setSizeConstraints({})");
  eventually([&] { return xclient({"hints", "Umbenannt ✓"}).ends_with(" max -"); }, "empty constraints remove the limits");

  // What the window manager is asked.
  const std::size_t from = wm.mark();
  (void)ok(main, kWin + ".setAlwaysOnTop(true)");
  (void)ok(main, kWin + ".setSkipTaskbar(true)");
  eventually([&] { return wm.saw(from, fmt::format("state {} 1 _NET_WM_STATE_ABOVE", id)); }, "always on top as _NET_WM_STATE_ABOVE");
  eventually([&] { return wm.saw(from, fmt::format("state {} 1 _NET_WM_STATE_SKIP_TASKBAR", id)); },
             "skip taskbar as _NET_WM_STATE_SKIP_TASKBAR");
  e2e::check(ok(main, kWin + ".isAlwaysOnTop()") == true, "isAlwaysOnTop after setAlwaysOnTop");
  (void)ok(main, kWin + ".setAlwaysOnTop(false)");
  (void)ok(main, kWin + ".setSkipTaskbar(false)");
  eventually([&] { return wm.saw(from, fmt::format("state {} 0 _NET_WM_STATE_ABOVE", id)); }, "always on top removed");

  // No effect here, but answered; is_maximizable stays true.
  (void)ok(main, kWin + ".setMaximizable(false)");
  e2e::check(ok(main, kWin + ".isMaximizable()") == true, "is_maximizable after set_maximizable false");
  for (const std::string call : {"setShadow(false)", "setContentProtected(true)", "setCursorGrab(true)", "setTitleBarStyle('overlay')",
                                 "setEffects({ effects: ['blur'], color: '#fff' })", "clearEffects()", "setFocus()",
                                 "requestUserAttention(window.__KESTU__.window.UserAttentionType.Critical)",
                                 "requestUserAttention(null)", "setBackgroundColor('#102030')", "setBackgroundColor(null)",
                                 "setVisibleOnAllWorkspaces(false)", "setIgnoreCursorEvents(false)", "setCursorVisible(true)",
                                 "setProgressBar({ status: 'none' })", "center()"})
    e2e::check(ok(main, kWin + "." + call).is_null(), call + " did not answer null");
  e2e::check(err(main, kWin + ".setBackgroundColor('#ffff')").ends_with(
                 "Invalid hex color length, must be either 3, 6 or 8, for example: #fff, #ffffff, or #ffffffff"),
             "a hex colour of length 4");

  // The theme: any case of "dark" forces dark, any other text light, null the desktop's.
  const Json desktop = ok(main, kWin + ".theme()");
  (void)ok(main, kWin + ".setTheme('Dark')");
  e2e::check(ok(main, kWin + ".theme()") == "dark", "setTheme('Dark')");
  (void)ok(main, kWin + ".setTheme('blue')");
  e2e::check(ok(main, kWin + ".theme()") == "light", "setTheme('blue')");
  (void)ok(main, kWin + ".setTheme(null)");
  e2e::check(ok(main, kWin + ".theme()") == desktop, "setTheme(null)");

  // The icon: RGBA pixels that fit their size become _NET_WM_ICON; a wrong length is the page's error.
  (void)ok(main, "window.__KESTU__.image.Image.new(new Uint8Array(16 * 16 * 4).fill(200), 16, 16).then((i) => " + kWin + ".setIcon(i))");
  eventually([&] { return xclient({"icon", "Umbenannt ✓"}) == "16x16"; }, "the 16 x 16 icon on the X window");
  e2e::check(err(main, "window.__KESTU__.image.Image.new(new Uint8Array(15), 2, 2).then((i) => " + kWin + ".setIcon(i))") ==
                 "invalid icon: 15 bytes of pixel data do not make a 2x2 RGBA image (16 bytes)",
             "a short icon");
  e2e::check(err(main, kWin + ".setIcon({ rgba: [1, 2, 3], width: 1, height: 1 })") ==
                 "invalid icon: 3 bytes of pixel data do not make a 1x1 RGBA image (4 bytes)",
             "a short raw icon");
  e2e::check(err(main, kWin + ".setIcon(987654)") == "The resource id 987654 is invalid.", "an unknown icon id");
}

void drag_regions(const AppHandle& app, const Webview& main) {
  // Each press and whether it is a drag region's (the event is taken: prevented, and the page's
  // own listener after the script's never hears it).
  const std::vector<std::tuple<std::string, int, bool>> cases = {
      {"bar", 1, true},
      {"bar", 2, true},
      {"bar", 3, false},
      {"bar-text", 1, false},        // "" counts only where the press landed
      {"bar-button", 1, false},      // a control without the marker
      {"deep-span", 1, true},
      {"deep-button", 1, false},
      {"deep-role", 1, false},
      {"deep-tab", 1, false},
      {"deep-tab-negative", 1, true},
      {"deep-editable", 1, false},
      {"deep-not-editable", 1, true},
      {"deep-off", 1, false},
      {"deep-marked-link", 1, true},
      {"marked-button", 1, true},
      {"marked-button", 2, true},
      {"marked-true", 1, true},
      {"true-inner", 1, false},
      {"marked-false", 1, false},
      {"false-inner", 1, false},
      {"unknown-marker-inner", 1, false},
      {"unknown-in-deep", 1, true},
      {"plain", 1, false},
  };
  for (const auto& [id, count, drags] : cases) {
    const Json seen = e2e::eval_json(main, fmt::format("window.press('{}', {})", id, count));
    e2e::check(seen["prevented"] == drags && seen["heard"] == !drags,
               fmt::format("press {} x{}: {}, expected {}", id, count, seen.dump(), drags ? "a drag" : "no drag"));
  }
  e2e::check(e2e::eval_json(main, "window.press('bar', 1, 2)")["prevented"] == false, "a right press dragged");

  // Real presses on the bar: one starts a move of the window, a double click maximizes it.
  const std::string id = x_window("Umbenannt ✓");
  const Json bar = ok(main, kWin + ".innerPosition().then((p) => [p.x + 300, p.y + 60])");
  const std::string x = std::to_string(bar[0].get<int>()), y = std::to_string(bar[1].get<int>());
  std::size_t from = wm.mark();
  (void)xclient({"press", x, y, "1"});
  eventually([&] { return wm.saw(from, fmt::format("moveresize {} {} {} 8", id, x, y)); },
             "a move from the pointer (_NET_WM_MOVERESIZE_MOVE); the manager saw " + wm.since(from));
  from = wm.mark();
  (void)xclient({"press", x, y, "2"});
  eventually([&] { return wm.saw(from, fmt::format("state {} 1 _NET_WM_STATE_MAXIMIZED_VERT", id)); },
             "a maximize from the double click; the manager saw " + wm.since(from));

  // A window its user may not resize is not maximized by the double click.
  (void)ok(main, kWin + ".setResizable(false)");
  from = wm.mark();
  (void)ok(main, kInvoke + "('plugin:window|internal_toggle_maximize')");
  (void)ok(main, kWin + ".toggleMaximize()");
  // toggle_maximize after it: its maximize shows that the first command, ahead of it, sent none.
  eventually([&] { return wm.saw(from, fmt::format("state {} 1 _NET_WM_STATE_MAXIMIZED", id)); }, "toggle_maximize");
  const auto seen = wm.since(from);
  e2e::check(seen.find("MAXIMIZED_VERT") == seen.rfind("MAXIMIZED_VERT"),
             "internal_toggle_maximize maximized a window that is not resizable: " + seen);
  (void)ok(main, kWin + ".setResizable(true)");
  (void)app;
}

// A page without the dragging commands in its permissions: pressing a region is refused, quietly.
void refused_drag(const Webview& plain) {
  e2e::check(e2e::eval_json(plain, "window.press('bar', 1).prevented && window.press('bar', 2).prevented") == true,
             "the plain page's drag region");
  // Our own calls are refused after the script's: once these have come back, so have those.
  for (const std::string command : {"start_dragging", "internal_toggle_maximize"})
    e2e::check(err(plain, kInvoke + "('plugin:window|" + command + "')").find("not allowed") != std::string::npos,
               command + " was not refused for the plain page");
  e2e::check(e2e::eval_json(plain, "window.__unhandled") == Json::array(),
             "unhandled rejections: " + e2e::eval_json(plain, "window.__unhandled").dump());
}

void second_window(const AppHandle& app, const Webview& main) {
  // Created from the page: kestu://created is raised, and the registry lists it.
  const Json created = ok(main, "new Promise((resolve) => { const w = new window.__KESTU__.window.Window('second', "
                                "{ title: 'Second Window', width: 400, height: 300, x: 1300, y: 100 });"
                                " w.once('kestu://created', (e) => resolve(e.event)); w.once('kestu://error', (e) => resolve(e.payload)); })");
  e2e::check(created == "kestu://created", "creating the second window: " + created.dump());
  eventually([&] { return xclient({"count", "Second Window"}) == "1"; }, "the second window mapped");
  Json labels = ok(main, "window.__KESTU__.window.getAllWindows().then((all) => all.map((w) => w.label).sort())");
  e2e::check(labels == Json::array({"main", "plain", "second"}), "getAllWindows: " + labels.dump());
  const Json again = ok(main, "new Promise((resolve) => { const w = new window.__KESTU__.window.Window('second');"
                              " w.once('kestu://error', (e) => resolve(e.payload)); })");
  e2e::check(again == "a window with label `second` already exists", "a second 'second': " + again.dump());
  const std::string bad_label = err(main, kInvoke + "('plugin:window|create', { options: { label: 'bad label' } })");
  e2e::check(bad_label == "runtime error: Window labels must only include alphanumeric characters, `-`, `/`, `:` and `_`.",
             "an invalid label: " + bad_label);
  const std::string bad_config = err(main, kInvoke + "('plugin:window|create', { options: { label: 'x', width: 'wide' } })");
  e2e::check(bad_config.starts_with("invalid args `options` for command `create`: invalid type: string \"wide\""),
             "a bad configuration: " + bad_config);
  // Two faults: the first one the page wrote is the answer, not the alphabetically first.
  const std::string two_faults =
      err(main, kInvoke + "('plugin:window|create', { options: { label: 'x', width: 'wide', center: 'no' } })");
  e2e::check(two_faults.starts_with("invalid args `options` for command `create`: invalid type: string \"wide\""),
             "two bad fields: " + two_faults);

  // The cursor shape, on the bare window where nothing else sets one.
  (void)ok(main, "new window.__KESTU__.window.Window('second', { skip: true }).setCursorIcon('NWSERESIZE')");
  (void)ok(main, kInvoke + "('plugin:window|set_cursor_position', { label: 'second', value: { Physical: { x: 50, y: 50 } } })");
  eventually([&] {
               const auto name = xclient({"cursor"});
               return name == "nwse-resize" || name == "size_fdiag" || name == "bottom_right_corner";
             },
             "the diagonal resize cursor over the second window");
  (void)ok(main, "new window.__KESTU__.window.Window('second', { skip: true }).setCursorIcon('pointer')");
  eventually([&] { return xclient({"cursor"}) != "nwse-resize"; }, "the default cursor again");
  (void)ok(main, "new window.__KESTU__.window.Window('second', { skip: true }).destroy()");
  eventually([&] { return !app.get_window("second"); }, "the second window gone");
}

void launcher(const Webview& main) {
  GMainContext* context = g_main_context_new();
  g_main_context_push_thread_default(context);
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  e2e::check(bus != nullptr, "no session bus");
  static std::vector<GVariant*> received;
  const guint subscription = g_dbus_connection_signal_subscribe(
      bus, nullptr, "com.canonical.Unity.LauncherEntry", "Update", nullptr, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
      [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters, gpointer) {
        received.push_back(g_variant_ref(parameters));
      },
      nullptr, nullptr);
  // A round trip to the bus makes sure the match rule is in place before the signals go out.
  g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetId",
                              nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
  (void)ok(main, kWin + ".setBadgeCount(5)");
  (void)ok(main, kWin + ".setProgressBar({ status: 'normal', progress: 30 })");
  eventually([&] {
               while (g_main_context_iteration(context, FALSE)) {
               }
               return received.size() >= 2;
             },
             "two launcher updates on the session bus");
  const char* uri = nullptr;
  GVariant* properties = nullptr;
  g_variant_get(received[0], "(&s@a{sv})", &uri, &properties);
  gint64 count = -1;
  gboolean visible = FALSE;
  e2e::check(std::string(uri) == "application://Kestu E2E.desktop", fmt::format("launcher entry {}", uri));
  e2e::check(g_variant_lookup(properties, "count", "x", &count) && g_variant_lookup(properties, "count-visible", "b", &visible) &&
                 count == 5 && visible,
             "the badge update without the count");
  g_variant_unref(properties);
  g_variant_get(received[1], "(&s@a{sv})", &uri, &properties);
  double progress = -1;
  e2e::check(std::string(uri) == "application://Kestu E2E.desktop", fmt::format("progress entry {}", uri));
  e2e::check(g_variant_lookup(properties, "progress", "d", &progress) &&
                 g_variant_lookup(properties, "progress-visible", "b", &visible) && progress == 0.3 && visible,
             "the progress update without its progress");
  g_variant_unref(properties);
  for (GVariant* v : received) g_variant_unref(v);
  received.clear();
  g_dbus_connection_signal_unsubscribe(bus, subscription);
  g_object_unref(bus);
  g_main_context_pop_thread_default(context);
  g_main_context_unref(context);
}

void scenario(const AppHandle& app) {
  auto main = app.get_webview("main");
  auto plain = app.get_webview("plain");
  e2e::check(main && plain, "web views registered");
  for (const auto* page : {&*main, &*plain})
    e2e::wait_for_js(*page, "window.__pageReady === true && window.__KESTU__ !== undefined", "the page and its API");
  queries(*main);
  arguments(*main);
  setters(*main);
  drag_regions(app, *main);
  refused_drag(*plain);
  second_window(app, *main);
  launcher(*main);
}

const char* const kWindowCommands[] = {
    "get_all_windows", "scale_factor", "inner_position", "outer_position", "inner_size", "outer_size",
    "is_fullscreen", "is_minimized", "is_maximized", "is_focused", "is_decorated", "is_resizable",
    "is_maximizable", "is_minimizable", "is_closable", "is_visible", "is_enabled", "is_always_on_top", "title",
    "theme", "current_monitor", "primary_monitor", "monitor_from_point", "available_monitors", "cursor_position",
    "create", "center", "request_user_attention", "set_enabled", "set_resizable", "set_maximizable",
    "set_minimizable", "set_closable", "set_title", "maximize", "unmaximize", "minimize", "unminimize", "show",
    "hide", "toggle_maximize", "internal_toggle_maximize", "close", "destroy", "set_decorations", "set_shadow",
    "set_effects", "set_always_on_top", "set_always_on_bottom", "set_visible_on_all_workspaces",
    "set_content_protected", "set_size", "set_min_size", "set_max_size", "set_size_constraints", "set_position",
    "set_fullscreen", "set_simple_fullscreen", "set_focus", "set_focusable", "set_icon", "set_skip_taskbar",
    "set_cursor_grab", "set_cursor_visible", "set_cursor_icon", "set_cursor_position", "set_ignore_cursor_events",
    "set_badge_count", "set_progress_bar", "set_title_bar_style", "set_theme", "set_background_color",
    "start_dragging", "start_resize_dragging",
    // Allowed, so that what answers them is the command set's own name matching.
    "Set_Title", "set_badge_label", "set_overlay_icon", "activity_name", "scene_identifier"};

void allow(ResolvedTable& table, const std::string& command, const std::string& window) {
  auto entry = ResolvedCommand::make(ExecutionContext::local(), {window}, {});
  if (!entry) e2e::fail(entry.error().message());
  table.allowed_commands[command].push_back(std::move(*entry));
}

}  // namespace

int main() {
  e2e::start_watchdog();
  wm.start();
  auto main = e2e::page_window("window_commands.html");
  main.title = "Window Commands";
  main.width = 1200;
  main.height = 820;
  main.center = true;
  WindowConfig plain = main;
  plain.label = "plain";
  plain.title = "Plain";
  plain.center = false;
  plain.width = 400;
  plain.height = 300;

  ResolvedTable table;
  for (const char* command : kWindowCommands) allow(table, fmt::format("plugin:window|{}", command), "main");
  for (const char* command : {"listen", "unlisten", "emit", "emit_to"})
    for (const char* window : {"main", "plain"}) allow(table, fmt::format("plugin:event|{}", command), window);
  allow(table, "plugin:image|new", "main");
  table.has_app_manifest = true;

  auto builder = e2e::page_builder();
  auto ctx = e2e::test_context({main, plain});
  e2e::with_global_api(ctx);
  ctx.runtime_authority = std::make_shared<RuntimeAuthority>(std::map<std::string, acl::Manifest>{}, std::move(table));
  e2e::run_after_ready(std::move(builder), std::move(ctx), scenario);
}
