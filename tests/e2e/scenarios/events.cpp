// The event bus, channels and resources seen from a real page: two listeners get one event
// each, targets decide who hears an emission, window events arrive under their "kestu://"
// names, a page that listens for close requests keeps its window open, channel messages
// arrive in order with large values parked and fetched once, and images live in the web
// view's resource table until closed, the default window icon among them; the path
// namespace answers directories from the environment the program was started with.
#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "kestu/manager/app_manager.hpp"
#include "kestu/ipc/channel_data_queue.hpp"
#include "kestu/dispatch/command.hpp"
#include "kestu/event/target.hpp"
#include "kestu/plugins/global_api.hpp"
#include "harness/scenario.hpp"

using namespace kestu;
using Json = nlohmann::json;
namespace wm = runtime::wm;

namespace {

const std::string kEvent = "window.__KESTU__.event";
e2e::EventLog window_events;

void bus(const AppHandle& app, const Webview& main) {
  // Two listeners for one event: each hears it once.
  (void)e2e::call(main, "Promise.all([" + kEvent + ".listen('ping', (e) => { window.__a.push(e.payload); window.__ea = e; }), " +
                            kEvent + ".listen('ping', (e) => { window.__b.push(e.payload); window.__eb = e; })])");
  (void)app.manager().listeners.emit("ping", 7);
  e2e::wait_for_js(main, "window.__a.length === 1 && window.__b.length === 1", "both listeners hearing ping");
  e2e::check(e2e::eval_json(main, "[window.__a, window.__b]") == Json::parse("[[7],[7]]"), "ping payloads");
  // One delivery carries both ids, and hands both listeners the one event object it decoded.
  e2e::check(e2e::eval_json(main, "window.__ea === window.__eb") == Json(true), "ping came in two deliveries");

  // A burst from this thread is delivered in order, and a listener that throws on one event
  // does not cost the page the events after it.
  (void)e2e::call(main, kEvent + ".listen('burst', (e) => { window.__burst.push(e.payload); if (e.payload === 3) throw new Error('three'); })");
  for (int i = 0; i < 200; ++i) (void)app.manager().listeners.emit("burst", i);
  e2e::wait_for_js(main, "window.__burst.length === 200", "all 200 burst events");
  e2e::check(e2e::eval_json(main, "window.__burst.every((v, i) => v === i)") == Json(true), "burst events out of order");

  // Of two listeners of one event, the first throws on every event: the second still hears each
  // one. A script that may not share an evaluation, sent between the events, runs where it was
  // sent, and so does a joinable script of another kind.
  (void)e2e::call(main, "Promise.all([" + kEvent + ".listen('mixed', () => { throw new Error('first'); }), " + kEvent +
                            ".listen('mixed', (e) => window.__mixed.push(e.payload))])");
  for (int i = 0; i < 3; ++i) (void)app.manager().listeners.emit("mixed", i);
  (void)main.dispatcher().set(runtime::vm::EvaluateScript{"window.__mixed.push('alone')"});
  for (int i = 3; i < 5; ++i) (void)app.manager().listeners.emit("mixed", i);
  (void)main.dispatcher().set(runtime::vm::EvaluateScript{"window.__mixed.push('joined')", true});
  for (int i = 5; i < 7; ++i) (void)app.manager().listeners.emit("mixed", i);
  e2e::wait_for_js(main, "window.__mixed.length === 9", "all mixed events and both scripts");
  e2e::check(e2e::eval_json(main, "window.__mixed") == Json::parse(R"([0,1,2,"alone",3,4,"joined",5,6])"),
             "mixed events and scripts: " + e2e::eval_json(main, "window.__mixed").dump());

  // A Window main listener hears emit_to aimed at AnyLabel main, not at Webview main.
  (void)e2e::call(main, kEvent + ".listen('aimed', (e) => window.__win.push(e.payload), {target: {kind: 'Window', label: 'main'}})");
  (void)app.manager().listeners.emit_to(EventTarget::webview("main"), "aimed", "to the web view");
  (void)app.manager().listeners.emit_to(EventTarget::any_label("main"), "aimed", "to any main");
  // Events reach a page in the order emitted, so once the second has arrived the first, had it
  // been delivered, would be there too.
  e2e::wait_for_js(main, "window.__win.length >= 1", "the Window listener hearing the AnyLabel emission");
  e2e::check(e2e::eval_json(main, "window.__win") == Json::array({"to any main"}),
             "the Window listener heard: " + e2e::eval_json(main, "window.__win").dump());

  // A bad event name is refused with its text.
  auto bad = e2e::call(main, kEvent + ".emit('no spaces', 1)");
  e2e::check(bad.contains("err") && bad["err"].dump().find("Event name must include only alphanumeric") != std::string::npos,
             "a bad event name was not refused: " + bad.dump());

  // Window events reach the page under their names, with physical sizes.
  (void)e2e::call(main, kEvent + ".listen('kestu://resize', (e) => window.__resized.push(e.payload))");
  (void)app.get_window("main")->dispatcher().set(wm::SetSize{runtime::Size{runtime::PhysicalSize<std::uint32_t>{900, 700}}});
  e2e::wait_for_js(main, "window.__resized.some((p) => p.width === 900 && p.height === 700)", "kestu://resize 900 x 700");
}

void channels_and_images(const AppHandle& app, const Webview& main) {
  // What arrives for the channel's callback id is kept as it came: three messages, then the
  // end marker with the next index, after which the page forgets the callback.
  auto ordered = e2e::call(main,
                           "new Promise((resolve) => { const got = []; const ch = new window.__KESTU__.core.Channel((m) => got.push(m));"
                           " const callbacks = window.__KESTU_INTERNALS__.callbacks; const deliver = callbacks.get(ch.id);"
                           " window.__raw = []; callbacks.set(ch.id, (m) => { window.__raw.push(m); deliver(m); });"
                           " window.__KESTU__.core.invoke('stream', { onEvent: ch });"
                           " const t = setInterval(() => { if (!callbacks.has(ch.id)) { clearInterval(t); resolve(got); } }, 10); })");
  e2e::check(ordered.value("ok", Json()) == Json::parse("[0,1,2]"), "channel messages out of order: " + ordered.dump());
  const Json raw = e2e::eval_json(main, "window.__raw.map((m) => 'end' in m ? 'end ' + m.index : m.index + ':' + m.message)");
  e2e::check(raw.size() == 4 && raw.back() == "end 3", "channel frames: " + raw.dump());

  auto large = e2e::call(main,
                         "new Promise((resolve) => { const got = []; const ch = new window.__KESTU__.core.Channel((m) => {"
                         " got.push(m); if (got.length === 2) resolve([got[0].length, new Uint8Array(got[1]).length,"
                         " new Uint8Array(got[1])[2047]]); });"
                         " window.__KESTU__.core.invoke('large', { onEvent: ch }); })");
  e2e::check(large.value("ok", Json()) == Json::parse("[9000, 2048, 255]"), "large channel values: " + large.dump());
  auto queue = app.manager().state.try_get<ChannelDataIpcQueue>();
  e2e::check(queue && queue->size() == 0, "parked values were not all fetched");

  // Images through the page API: an Image is a resource of this web view until it is closed.
  auto made = e2e::call(main, "window.__KESTU__.image.Image.new(new Uint8Array(Array.from({length: 16}, (_, i) => i)), 2, 2)"
                              ".then((img) => { window.__img = img; return img.rid; })");
  e2e::check(made.contains("ok") && made["ok"].is_number(), "image not created: " + made.dump());
  const std::string id = made["ok"].dump();
  auto size = e2e::call(main, "window.__img.size()");
  e2e::check(size.value("ok", Json()) == Json::parse(R"({"width":2,"height":2})"), "image size: " + size.dump());
  auto rgba = e2e::call(main, "window.__img.rgba().then((b) => Array.from(b))");
  Json expected = Json::array();
  for (int i = 0; i < 16; ++i) expected.push_back(i);
  e2e::check(rgba.value("ok", Json()) == expected, "image pixels: " + rgba.dump());
  auto closed = e2e::call(main, "window.__img.close()");
  e2e::check(closed.contains("ok"), "first close failed: " + closed.dump());
  auto again = e2e::call(main, "window.__img.close()");
  e2e::check(again.value("err", Json()) == Json(fmt::format("The resource id {} is invalid.", id)),
             "second close: " + again.dump());
}

// The context's icon, 3 x 2, so that a size answered from anything else shows.
runtime::Icon test_icon() {
  runtime::Icon icon;
  icon.width = 3;
  icon.height = 2;
  for (int i = 0; i < 24; ++i) icon.rgba.push_back(static_cast<std::uint8_t>(200 + i));
  return icon;
}

// The default window icon, asked for twice: two resources of this web view, each an image of
// the icon's size and pixels, each closed on its own.
void default_window_icon(const Webview& main) {
  auto icons = e2e::call(main, "Promise.all([window.__KESTU__.app.defaultWindowIcon(), window.__KESTU__.app.defaultWindowIcon()])"
                               ".then(async ([a, b]) => { window.__icons = [a, b]; return [a instanceof window.__KESTU__.image.Image,"
                               " a.rid, b.rid, await a.size(), await b.size(), Array.from(await b.rgba())]; })");
  const Json got = icons.value("ok", Json());
  e2e::check(got.is_array() && got.size() == 6, "default window icons: " + icons.dump());
  e2e::check(got[0] == Json(true), "the icon is not an Image: " + icons.dump());
  e2e::check(got[1].is_number_unsigned() && got[2].is_number_unsigned() && got[1] != got[2],
             "two calls did not give two ids: " + icons.dump());
  const Json size = Json::parse(R"({"width":3,"height":2})");
  e2e::check(got[3] == size && got[4] == size, "icon sizes: " + icons.dump());
  Json pixels = Json::array();
  for (auto b : test_icon().rgba) pixels.push_back(b);
  e2e::check(got[5] == pixels, "icon pixels: " + icons.dump());
  auto closed = e2e::call(main, "window.__icons[0].close().then(() => window.__icons[1].size())");
  e2e::check(closed.value("ok", Json()) == size, "the second icon after closing the first: " + closed.dump());
}

void close_flow(const AppHandle& app, const Webview& main, const Webview& watcher) {
  // The watcher hears what happens to window main.
  (void)e2e::call(watcher, kEvent + ".listen('kestu://destroyed', () => { window.__mainGone = true; }, {target: {kind: 'Window', label: 'main'}})");
  // A page that listens for close requests decides: here it keeps the window the first time.
  (void)e2e::call(main, "window.__KESTU__.window.getCurrentWindow().onCloseRequested((e) => {"
                        " window.__asked = (window.__asked || 0) + 1; if (window.__asked === 1) e.preventDefault(); })");
  (void)app.get_window("main")->close();
  e2e::wait_for_js(main, "window.__asked === 1", "the page hearing the close request");
  auto still_there = app.get_window("main");
  e2e::check(still_there.has_value(), "a window whose page prevented the close closed anyway");

  // The second time the page lets it go: its answer reaches the native side, which destroys the
  // window (the page may not destroy it itself), and kestu://destroyed follows.
  (void)still_there->close();
  e2e::wait_for_js(watcher, "window.__mainGone === true", "kestu://destroyed for main");
  e2e::check(!app.get_window("main"), "window main is still registered");
  // Had the first close not been prevented, the window would have gone before the second
  // request reached it: one close request before its destruction, not two.
  const auto events = window_events.entries();
  const auto destroyed = std::find(events.begin(), events.end(), "WindowEvent:main:Destroyed");
  e2e::check(destroyed != events.end() && std::count(events.begin(), destroyed, "WindowEvent:main:CloseRequested") == 2,
             "main was not asked twice before it went: " + window_events.joined());
}

// Set in main before the program runs, read by the program's own path commands.
std::string scenario_home;

void paths(const Webview& main) {
  const std::string path = "window.__KESTU__.path";
  const auto answer = [&](const std::string& expression) { return e2e::call(main, path + "." + expression); };
  const std::vector<std::pair<std::string, Json>> cases = {
      {"appDataDir()", scenario_home + "/.local/share/com.kestu.e2e"},
      {"appLogDir()", scenario_home + "/.local/share/com.kestu.e2e/logs"},
      {"homeDir()", scenario_home},
      {"downloadDir()", scenario_home + "/Fetched"},
      {"runtimeDir()", scenario_home + "/run"},
      {"resolveResource('../x')", "/usr/lib/Kestu E2E/_up_/x"},
      {"join('a', '', 'b')", "a/b"},
      {"normalize('a/./b/../c/')", "a/c/"},
      {"basename('/x/file.txt', '.txt')", "file"},
      {"isAbsolute('/a')", true},
  };
  for (const auto& [expression, expected] : cases) {
    const auto got = answer(expression);
    e2e::check(got.value("ok", Json()) == expected, "path." + expression + " answered " + got.dump());
  }
  // Documents has no entry in user-dirs.dirs.
  const auto unknown = answer("documentDir()");
  e2e::check(unknown.value("err", Json()).dump().find("unknown path") != std::string::npos,
             "documentDir() answered " + unknown.dump());
  e2e::check(e2e::eval_json(main, "[" + path + ".sep(), " + path + ".delimiter()]") == Json::parse(R"(["/", ":"])"),
             "path separators");
}

void scenario(const AppHandle& app) {
  auto main = app.get_webview("main");
  auto watcher = app.get_webview("watcher");
  e2e::check(main && watcher, "web views registered");
  for (const auto* w : {&*main, &*watcher})
    e2e::wait_for_js(*w, "window.__pageReady === true && window.__KESTU__ !== undefined", "the page and its API");
  (void)e2e::eval(*main, "window.__a = []; window.__b = []; window.__win = []; window.__resized = []; window.__burst = []; window.__mixed = []; 1");
  bus(app, *main);
  paths(*main);
  channels_and_images(app, *main);
  default_window_icon(*main);
  close_flow(app, *main, *watcher);
}

InvokeHandler commands() {
  CommandSet set;
  set.add(command("stream").channel("onEvent").async([](Channel channel) -> Result<> {
    for (int i = 0; i < 3; ++i)
      if (auto r = channel.send_json(i); !r) return r;
    return {};
  }));
  set.add(command("large").channel("onEvent").async([](Channel channel) -> Result<> {
    if (auto r = channel.send_json(std::string(9000, 'x')); !r) return r;
    ipc::Bytes bytes(2048, 0);
    bytes.back() = 255;
    return channel.send(ipc::InvokeResponseBody::raw(std::move(bytes)));
  }));
  return std::move(set).handler();
}

}  // namespace

int main() {
  e2e::start_watchdog();
  auto main = e2e::page_window("index.html");
  WindowConfig watcher = main;
  watcher.label = "watcher";

  auto builder = e2e::page_builder();
  builder.invoke_handler(commands());
  builder.plugin(e2e::recorder_plugin(window_events));
  auto ctx = e2e::test_context({main, watcher});
  // The environment the path commands must follow: a runtime directory and a user-dirs.dirs of
  // the scenario's home.
  scenario_home = std::getenv("HOME");
  ::setenv("XDG_RUNTIME_DIR", (scenario_home + "/run").c_str(), 1);
  std::filesystem::create_directories(scenario_home + "/.config");
  std::ofstream(scenario_home + "/.config/user-dirs.dirs") << "XDG_DOWNLOAD_DIR=\"$HOME/Fetched\"\n";
  e2e::with_global_api(ctx);
  std::vector<std::string> allowed{"stream", "large"};
  for (const char* c : {"listen", "unlisten", "emit", "emit_to"}) allowed.push_back(fmt::format("plugin:event|{}", c));
  for (const char* c : {"new", "size", "rgba"}) allowed.push_back(fmt::format("plugin:image|{}", c));
  allowed.push_back("plugin:resources|close");
  allowed.push_back("plugin:window|internal_answer_close_request");
  for (const char* c : {"resolve_directory", "join", "normalize", "basename", "is_absolute"})
    allowed.push_back(fmt::format("plugin:path|{}", c));
  allowed.push_back("plugin:app|default_window_icon");
  ctx.default_window_icon = test_icon();
  ctx.runtime_authority = e2e::allow_local(allowed, {"main", "watcher"});
  e2e::run_after_ready(std::move(builder), std::move(ctx), scenario);
}
