// Window requests through the window dispatcher, from the main thread and from a worker:
// each setter is followed by the getter that must see its effect. Xvfb runs no window
// manager, so maximize, minimize and fullscreen are only asked to answer, not to change.
#include <fmt/format.h>
#include <gio/gio.h>

#include <algorithm>
#include <string>

#include "kestu/manager/app_handle.hpp"
#include "kestu/manager/window.hpp"
#include "kestu/manager/window_builder.hpp"
#include "kestu/desktop/messages.hpp"
#include "harness/scenario.hpp"

using namespace kestu;
using runtime::DesktopWindowDispatcher;
using runtime::WindowMessage;
namespace wm = runtime::wm;

namespace {

using Dispatcher = DesktopWindowDispatcher;

// Sends requests to bare windows through their dispatchers and checks each effect with a getter, a
// signal or an expected error. ask and send wrap the dispatcher's get and set, so a failed request
// ends the scenario under the request's name. run_scenario runs immediate_checks on the main
// thread and again on the worker, then geometry_checks and badge_check on the worker only, because
// they poll through eventually, whose sleeps would hold up GTK's event handling on the main
// thread. Requests to a destroyed window come last.
template <class Request, class... Args>
runtime::AnswerOf<Request> ask(const Dispatcher& d, std::string_view what, Args&&... args) {
  auto answer = d.template get<Request>(std::forward<Args>(args)...);
  if (!answer) e2e::fail(fmt::format("{}: {}", what, answer.error().message()));
  return std::move(*answer);
}

// Success means that the request was accepted, not that its effect is visible; callers follow it
// with a getter, and poll where the effect takes time.
void send(const Dispatcher& d, WindowMessage request, std::string_view what) {
  if (auto sent = d.set(std::move(request)); !sent) e2e::fail(fmt::format("{}: {}", what, sent.error().message()));
}

// Geometry reaches GTK through the X server's answers, so a worker asks again until the
// effect shows; the bound only keeps a broken request from hanging the scenario, and is far
// above what the slowest machine needs.
template <class F>
bool eventually(F&& condition) {
  // The steady clock keeps the bound independent of changes to the system time.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // The condition is tested before the deadline, so it runs at least once and a success reached
  // during the last sleep still counts. It may run many times and must tolerate that.
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    e2e::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// One boolean window property: how to build the request that sets it and how to read it back.
// Plain function pointers suffice because the lambdas in the table capture nothing.
struct Toggle {
  const char* name;
  WindowMessage (*set)(bool);
  bool (*get)(const Dispatcher&);
  // Set when the getter answers this whatever was set.
  std::optional<bool> fixed = std::nullopt;
};

// Visibility has no request with a flag, so its row picks Show or Hide. The last two rows carry a
// fixed answer of true: their getters are expected to read true even after false was set.
const Toggle kToggles[] = {
    {"resizable", [](bool v) -> WindowMessage { return wm::SetResizable{v}; },
     [](const Dispatcher& d) { return ask<wm::IsResizable>(d, "is_resizable"); }},
    {"decorations", [](bool v) -> WindowMessage { return wm::SetDecorations{v}; },
     [](const Dispatcher& d) { return ask<wm::IsDecorated>(d, "is_decorated"); }},
    {"visible", [](bool v) -> WindowMessage { return v ? WindowMessage{wm::Show{}} : WindowMessage{wm::Hide{}}; },
     [](const Dispatcher& d) { return ask<wm::IsVisible>(d, "is_visible"); }},
    {"always on top", [](bool v) -> WindowMessage { return wm::SetAlwaysOnTop{v}; },
     [](const Dispatcher& d) { return ask<wm::IsAlwaysOnTop>(d, "is_always_on_top"); }},
    {"closable", [](bool v) -> WindowMessage { return wm::SetClosable{v}; },
     [](const Dispatcher& d) { return ask<wm::IsClosable>(d, "is_closable"); }},
    {"enabled", [](bool v) -> WindowMessage { return wm::SetEnabled{v}; },
     [](const Dispatcher& d) { return ask<wm::IsEnabled>(d, "is_enabled"); }},
    {"maximizable", [](bool v) -> WindowMessage { return wm::SetMaximizable{v}; },
     [](const Dispatcher& d) { return ask<wm::IsMaximizable>(d, "is_maximizable"); }, true},
    {"minimizable", [](bool v) -> WindowMessage { return wm::SetMinimizable{v}; },
     [](const Dispatcher& d) { return ask<wm::IsMinimizable>(d, "is_minimizable"); }, true},
};

// The checks whose effect GTK shows at once; they hold on the main thread too.
void immediate_checks(const Dispatcher& d, const AppHandle& app, std::string_view where) {
  // The checks run once per thread, so every failure text built here names the thread it came
  // from.
  auto context = [&](std::string_view what) { return fmt::format("{} ({})", what, where); };

  for (const auto& toggle : kToggles) {
    for (bool value : {false, true}) {  // ends on true: the window stays usable
      send(d, toggle.set(value), toggle.name);
      // For "maximizable" set to false, the fixed answer makes this true; for "resizable" set to
      // false there is none, so it stays false.
      const bool expected = toggle.fixed.value_or(value);
      // A mismatched boolean can only be the opposite of the expected one, which is why the
      // message prints `!expected` without asking again.
      e2e::check(toggle.get(d) == expected,
                 context(fmt::format("{} reads {} after setting {}", toggle.name, !expected, value)));
    }
  }

  // The title holds multi-byte UTF-8 characters, and `where` makes it differ between the two runs,
  // so a title left by the first cannot satisfy the second.
  const std::string title = fmt::format("Grüße {} — ✓", where);
  send(d, wm::SetTitle{title}, "set_title");
  e2e::check(ask<wm::Title>(d, "title") == title, context("title does not read back"));

  // Read before any theme is set in this run; it is the value that both ways of clearing a theme
  // must return to.
  const auto desktop = ask<wm::Theme>(d, "theme");
  // At least one of the two differs from the desktop theme, so a setter without effect cannot pass
  // both rounds.
  for (auto theme : {runtime::Theme::Dark, runtime::Theme::Light}) {
    send(d, wm::SetTheme{theme}, "set_theme");
    e2e::check(ask<wm::Theme>(d, "theme") == theme, context("window theme does not read back"));
  }
  send(d, wm::SetTheme{std::nullopt}, "set_theme");
  e2e::check(ask<wm::Theme>(d, "theme") == desktop, context("clearing the window theme does not follow the desktop"));
  // Requests from one thread run in the order sent, so the getter sees the theme at once.
  app.set_theme(runtime::Theme::Dark);
  e2e::check(ask<wm::Theme>(d, "theme") == runtime::Theme::Dark, context("the application theme does not reach the window"));
  app.set_theme(std::nullopt);
  e2e::check(ask<wm::Theme>(d, "theme") == desktop, context("clearing the application theme does not follow the desktop"));

  const auto monitors = ask<wm::AvailableMonitors>(d, "available_monitors");
  e2e::check(!monitors.empty(), context("no monitors"));
  for (const auto& m : monitors) {
    const auto& wa = m.work_area;
    e2e::check(m.size.width > 0 && m.size.height > 0 && m.scale_factor >= 1, context("monitor without size or scale"));
    // Widening to 64 bits before adding keeps a negative position from being mixed with an
    // unsigned size: a monitor at -1920 that is 1920 wide ends at 0.
    e2e::check(wa.size.width > 0 && wa.size.height > 0 && wa.position.x >= m.position.x &&
                   wa.position.y >= m.position.y &&
                   std::int64_t{wa.position.x} + wa.size.width <= std::int64_t{m.position.x} + m.size.width &&
                   std::int64_t{wa.position.y} + wa.size.height <= std::int64_t{m.position.y} + m.size.height,
               context("work area outside its monitor"));
    // One pixel inside the corner avoids an edge shared with a neighbour: a monitor at (1920, 0)
    // is looked up at (1921, 1).
    const auto hit = ask<wm::MonitorFromPoint>(d, "monitor_from_point", m.position.x + 1.0, m.position.y + 1.0);
    e2e::check(hit && hit->position == m.position, context("monitor_from_point misses a monitor's own corner"));
  }
  e2e::check(!ask<wm::MonitorFromPoint>(d, "monitor_from_point", -1e6, -1e6), context("a monitor far off-screen"));
  e2e::check(ask<wm::PrimaryMonitor>(d, "primary_monitor").has_value(), context("no primary monitor"));
  const auto current = ask<wm::CurrentMonitor>(d, "current_monitor");
  e2e::check(current && std::any_of(monitors.begin(), monitors.end(),
                                    [&](const auto& m) { return m.position == current->position; }),
             context("current monitor is not one of the available ones"));

  auto cursor = app.cursor_position();
  e2e::check(cursor.has_value(), context("no cursor position"));
  // The far edges are inclusive, so a pointer exactly at position plus size is accepted.
  e2e::check(std::any_of(monitors.begin(), monitors.end(),
                         [&](const auto& m) {
                           return cursor->x >= m.position.x && cursor->y >= m.position.y &&
                                  cursor->x <= m.position.x + double(m.size.width) &&
                                  cursor->y <= m.position.y + double(m.size.height);
                         }),
             context("cursor outside every monitor"));

  // Zero is never a valid X11 window id.
  e2e::check(ask<wm::RawWindowHandle>(d, "raw_window_handle") != 0, context("no X11 window id"));
}

runtime::PhysicalSize<std::uint32_t> inner_size(const Dispatcher& d) { return ask<wm::InnerSize>(d, "inner_size"); }

// Sizes, limits and positions, which the X server applies in its own time.
void geometry_checks(const Dispatcher& d, const AppHandle& app) {
  using runtime::LogicalSize;
  using runtime::PhysicalPosition;
  using runtime::PhysicalSize;
  const double scale = ask<wm::ScaleFactor>(d, "scale_factor");
  // Requests are mostly in logical units while the getters answer in physical pixels: 420 logical
  // is 420 at scale 1 and 840 at scale 2.
  auto physical = [scale](double logical) { return static_cast<std::uint32_t>(std::lround(logical * scale)); };
  auto size_is = [&](std::uint32_t w, std::uint32_t h) {
    return eventually([&] { return inner_size(d) == PhysicalSize<std::uint32_t>{w, h}; });
  };

  send(d, wm::SetSize{runtime::Size{LogicalSize{420, 310}}}, "set_size");
  e2e::check(size_is(physical(420), physical(310)), "set_size is not the inner size");

  // The window is 420 by 310 at this point, below the new minimum in both directions, so the limit
  // alone must make it grow.
  send(d, wm::SetMinSize{runtime::Size{LogicalSize{500, 400}}}, "set_min_size");
  e2e::check(eventually([&] {
               auto s = inner_size(d);
               return s.width >= physical(500) && s.height >= physical(400);
             }),
             "the minimum size does not grow the window");
  send(d, wm::SetMinSize{std::nullopt}, "set_min_size");
  // 300 by 200 lies under the former minimum and can only be reached once that limit is gone.
  send(d, wm::SetSize{runtime::Size{LogicalSize{300, 200}}}, "set_size");
  e2e::check(size_is(physical(300), physical(200)), "the minimum size is not removed by none");

  // This limit is given in physical pixels, unlike the others; the 800 by 800 request that follows
  // must stop at it.
  send(d, wm::SetMaxSize{runtime::Size{PhysicalSize<std::uint32_t>{physical(350), physical(250)}}}, "set_max_size");
  send(d, wm::SetSize{runtime::Size{LogicalSize{800, 800}}}, "set_size");
  e2e::check(size_is(physical(350), physical(250)), "the maximum size does not hold the window");
  // The maximum has to go first, because the next minimum of 440 by 330 is larger than it.
  send(d, wm::SetMaxSize{std::nullopt}, "set_max_size");

  // Only minimums are set, so the request for 100 by 100 must end at 440 by 330.
  send(d, wm::SetSizeConstraints{{.min_width = runtime::PixelUnit{440}, .min_height = runtime::PixelUnit{330}}}, "set_size_constraints");
  send(d, wm::SetSize{runtime::Size{LogicalSize{100, 100}}}, "set_size");
  e2e::check(size_is(physical(440), physical(330)), "the size constraints do not hold the window");
  send(d, wm::SetSizeConstraints{{}}, "set_size_constraints");
  send(d, wm::SetSize{runtime::Size{LogicalSize{320, 240}}}, "set_size");
  e2e::check(size_is(physical(320), physical(240)), "empty size constraints do not remove the limits");

  const PhysicalPosition<std::int32_t> target{130, 140};
  send(d, wm::SetPosition{runtime::Position{target}}, "set_position");
  e2e::check(eventually([&] { return ask<wm::OuterPosition>(d, "outer_position") == target; }),
             "set_position is not the outer position");

  send(d, wm::Center{}, "center");
  // Monitor and frame size are read anew on each try, since they may still be settling. In a work
  // area 1280 wide at x 0, a frame 320 wide belongs at (1280 - 320) / 2 = 480. The 64-bit
  // subtraction lets a frame larger than the area give a negative offset instead of wrapping.
  e2e::check(eventually([&] {
               const auto monitor = ask<wm::CurrentMonitor>(d, "current_monitor");
               const auto outer = ask<wm::OuterSize>(d, "outer_size");
               const auto& wa = monitor->work_area;
               const PhysicalPosition<std::int32_t> centre{
                   static_cast<std::int32_t>(wa.position.x + (std::int64_t{wa.size.width} - outer.width) / 2),
                   static_cast<std::int32_t>(wa.position.y + (std::int64_t{wa.size.height} - outer.height) / 2)};
               return ask<wm::OuterPosition>(d, "outer_position") == centre;
             }),
             "center does not centre the frame in the work area");

  // Read after the centring has settled, because the pointer target is relative to the inner area:
  // with an origin of (480, 300), the pointer must arrive at (490, 320).
  const auto origin = ask<wm::InnerPosition>(d, "inner_position");
  send(d, wm::SetCursorPosition{runtime::Position{PhysicalPosition<std::int32_t>{10, 20}}}, "set_cursor_position");
  e2e::check(eventually([&] {
               auto c = app.cursor_position();
               return c && std::lround(c->x) == origin.x + 10 && std::lround(c->y) == origin.y + 20;
             }),
             "the pointer is not where set_cursor_position put it");

  // Without a window manager these change nothing; they must still be accepted and answered.
  send(d, wm::Maximize{}, "maximize");
  send(d, wm::Unmaximize{}, "unmaximize");
  send(d, wm::Minimize{}, "minimize");
  send(d, wm::Unminimize{}, "unminimize");
  send(d, wm::SetFullscreen{true}, "set_fullscreen");
  send(d, wm::SetFullscreen{false}, "set_fullscreen");
  (void)ask<wm::IsMaximized>(d, "is_maximized");
  (void)ask<wm::IsMinimized>(d, "is_minimized");
  (void)ask<wm::IsFullscreen>(d, "is_fullscreen");
}

// The launcher badge is a broadcast on the session bus; listen for it as a dock would.
void badge_check(const Dispatcher& d) {
  // GDBus delivers a signal in the thread-default context that was current at subscription.
  // Pushing a private one first makes the callback run on this thread, when the loop below
  // iterates it, so `received` needs no lock.
  GMainContext* context = g_main_context_new();
  g_main_context_push_thread_default(context);
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  e2e::check(bus != nullptr, "no session bus");
  // Static because the callback is a C function pointer and its lambda cannot capture a local.
  static GVariant* received = nullptr;
  const guint subscription = g_dbus_connection_signal_subscribe(
      bus, nullptr, "com.canonical.Unity.LauncherEntry", "Update", nullptr, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
      [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters, gpointer) {
        // The parameters belong to the caller, so a reference is taken to keep them after the
        // callback; later signals are ignored.
        if (!received) received = g_variant_ref(parameters);
      },
      nullptr, nullptr);
  // A round trip to the bus makes sure the match rule is in place before the signal goes out.
  g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetId",
                              nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
  send(d, wm::SetBadgeCount{7, "kestu-e2e.desktop"}, "set_badge_count");
  e2e::check(eventually([&] {
               // Drains what is pending without blocking, so control returns to eventually and its
               // deadline still applies.
               while (g_main_context_iteration(context, FALSE)) {
               }
               return received != nullptr;
             }),
             "no launcher update on the session bus");
  const char* uri = nullptr;
  GVariant* properties = nullptr;
  // "&s" borrows the string from `received`, so it is not freed; "@a{sv}" returns a new reference
  // to the dictionary, which is released below.
  g_variant_get(received, "(&s@a{sv})", &uri, &properties);
  gint64 count = -1;
  gboolean visible = FALSE;
  // A lookup fails on a missing key and also on a value of another type, so count must be a 64-bit
  // integer and count-visible a boolean.
  const bool complete = g_variant_lookup(properties, "count", "x", &count) &&
                        g_variant_lookup(properties, "count-visible", "b", &visible);
  e2e::check(std::string(uri) == "application://kestu-e2e.desktop", fmt::format("launcher entry uri {}", uri));
  e2e::check(complete && count == 7 && visible, "launcher update without the count");
  g_variant_unref(properties);
  g_dbus_connection_signal_unsubscribe(bus, subscription);
  g_object_unref(bus);
  // Must run on the thread that pushed the context, and before the last unref.
  g_main_context_pop_thread_default(context);
  g_main_context_unref(context);
}

// Bare windows (no web view), created from the worker: the requests queued after the
// creation find the native window, because the creation is ahead of them in the queue.
Window make_window(const AppHandle& app, const std::string& label) {
  // The starting size differs from the first size that geometry_checks sets, so that check cannot
  // pass without a resize.
  auto window = WindowBuilder(app, label).title(label).inner_size(400, 300).build();
  if (!window) e2e::fail(fmt::format("window {} not created: {}", label, window.error().message()));
  return std::move(*window);
}

void run_scenario(const AppHandle& app) {
  const Window main_window = make_window(app, "requests");
  const Window doomed = make_window(app, "doomed");
  // A reference into main_window, which therefore has to outlive every check that uses it.
  const Dispatcher& d = main_window.dispatcher();

  // First on the main thread, where every request runs inline.
  auto [done_tx, done_rx] = util::oneshot::channel<bool>();
  // Capturing `d` by reference is sound because this function waits for the task's answer before
  // going on.
  auto posted = app.run_on_main_thread([&d, app, tx = std::make_shared<decltype(done_tx)>(std::move(done_tx))] {
    e2e::check(app.on_main_thread(), "the task did not run on the main thread");
    immediate_checks(d, app, "main thread");
    tx->send(true);
  });
  // Waiting here also keeps the two runs of immediate_checks from overlapping on the same window;
  // an answer that never came counts as false.
  e2e::check(posted.has_value() && done_rx.recv().value_or(false), "the main-thread checks did not run");

  immediate_checks(d, app, "worker");
  geometry_checks(d, app);
  badge_check(d);

  // A native window handle is a new reference, to be released on the main thread.
  void* native = ask<wm::GtkWindow>(d, "gtk_window");
  e2e::check(native != nullptr, "no native window");
  (void)app.run_on_main_thread([native] { g_object_unref(native); });

  const Dispatcher& gone = doomed.dispatcher();
  e2e::check(gone.destroy().has_value(), "destroy was not posted");
  // Destruction is only posted, so the getter may still succeed for a while. It is called directly
  // because ask would end the scenario on the very error awaited here.
  e2e::check(eventually([&] {
               auto answer = gone.get<wm::IsVisible>();
               return !answer && answer.error().kind == runtime::ErrorKind::FailedToReceiveMessage;
             }),
             "a getter on a destroyed window does not fail with FailedToReceiveMessage");
  // A setter waits for no answer from the window, so having nobody to receive the title is not an
  // error.
  e2e::check(gone.set(wm::SetTitle{"nobody"}).has_value(), "a setter on a destroyed window does not succeed");
}

}  // namespace

int main() {
  e2e::start_watchdog();
  // No window is configured, because run_scenario builds the ones it needs.
  e2e::run_after_ready(e2e::test_builder(), e2e::test_context(std::vector<WindowConfig>{}), run_scenario);
}
