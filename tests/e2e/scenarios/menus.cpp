// Native menus seen from a real page and through GTK: the default menu read back in order, a
// window menu bar above the web view, clicks (made through GTK, as a pointer would) reaching
// the page's action, the application's and the window's menu listeners, a check item toggling, the
// application menu handed back when replaced, a context menu at a position, Copy and Paste
// moving text between two inputs, image icons drawn only when their pixels fit their size, and
// the refusals: a window that does not exist, a predefined item without its kind, a chain of
// submenus built by reference one level deeper than a bar may be. Handles on
// items a page already holds are reused. From native code: the builder's application menu on
// the first window, a window created later showing the application menu, a window's own menu
// set and removed, and changes to an item redrawn in the bar.
#include <gtk/gtk.h>

#include <fmt/format.h>

#include <future>

#include <nlohmann/json.hpp>

#include "kestu/manager/app_manager.hpp"
#include "kestu/manager/window_builder.hpp"
#include "kestu/menu/item.hpp"
#include "kestu/plugins/global_api.hpp"
#include "harness/scenario.hpp"

using namespace kestu;
using Json = nlohmann::json;

namespace {

const std::string kMenu = "window.__KESTU__.menu";
e2e::EventLog clicks;
e2e::EventLog window_clicks;

// Runs `f` on the main thread and waits for its answer.
template <class F>
auto on_main(const AppHandle& app, F f) {
  using R = decltype(f());
  auto promise = std::make_shared<std::promise<R>>();
  auto future = promise->get_future();
  if (!app.run_on_main_thread([promise, f = std::move(f)]() mutable { promise->set_value(f()); }))
    e2e::fail("could not post to the main thread");
  return future.get();
}

GtkWindow* main_window() {
  GList* all = gtk_window_list_toplevels();
  GtkWindow* found = nullptr;
  for (GList* l = all; l; l = l->next)
    if (gtk_widget_get_visible(GTK_WIDGET(l->data)) && gtk_window_get_window_type(GTK_WINDOW(l->data)) == GTK_WINDOW_TOPLEVEL &&
        GTK_IS_BOX(gtk_bin_get_child(GTK_BIN(l->data))))
      found = GTK_WINDOW(l->data);
  g_list_free(all);
  return found;
}

GtkBox* main_box() {
  GtkWindow* w = main_window();
  return w ? GTK_BOX(gtk_bin_get_child(GTK_BIN(w))) : nullptr;
}

GtkWidget* find_named(GtkWidget* root, const std::string& name) {
  if (!root) return nullptr;
  if (name == gtk_widget_get_name(root)) return root;
  if (GTK_IS_MENU_ITEM(root))
    if (GtkWidget* sub = gtk_menu_item_get_submenu(GTK_MENU_ITEM(root)))
      if (GtkWidget* found = find_named(sub, name)) return found;
  if (!GTK_IS_CONTAINER(root)) return nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(root));
  GtkWidget* found = nullptr;
  for (GList* l = children; l && !found; l = l->next) found = find_named(GTK_WIDGET(l->data), name);
  g_list_free(children);
  return found;
}

// The vertical box of the window with that title, or null.
GtkBox* box_titled(const std::string& title) {
  GList* all = gtk_window_list_toplevels();
  GtkBox* found = nullptr;
  for (GList* l = all; l && !found; l = l->next) {
    const char* t = gtk_window_get_title(GTK_WINDOW(l->data));
    GtkWidget* child = gtk_bin_get_child(GTK_BIN(l->data));
    if (t && title == t && child && GTK_IS_BOX(child)) found = GTK_BOX(child);
  }
  g_list_free(all);
  return found;
}

// The ids of the top-level items of the window's menu bar, "-" without a bar, "?" without the window.
std::string bar_of(const AppHandle& app, const std::string& title) {
  return on_main(app, [title] {
    GtkBox* box = box_titled(title);
    if (!box) return std::string("?");
    GList* children = gtk_container_get_children(GTK_CONTAINER(box));
    std::string out = "-";
    if (children && GTK_IS_MENU_BAR(children->data)) {
      out.clear();
      GList* items = gtk_container_get_children(GTK_CONTAINER(children->data));
      for (GList* l = items; l; l = l->next) out += std::string(gtk_widget_get_name(GTK_WIDGET(l->data))) + ";";
      g_list_free(items);
    }
    g_list_free(children);
    return out;
  });
}

void wait_for_bar(const AppHandle& app, const std::string& title, const std::string& expected) {
  std::string seen;
  e2e::wait_until([&] { return (seen = bar_of(app, title)) == expected; },
                  "the bar of '" + title + "' to be " + expected + " (last seen " + seen + ")");
}

// Activates the item with that id in the window's menu bar, as a click would.
void click(const AppHandle& app, const std::string& id) {
  const bool found = on_main(app, [id] {
    GtkWidget* item = find_named(GTK_WIDGET(main_box()), id);
    if (!item) return false;
    gtk_menu_item_activate(GTK_MENU_ITEM(item));
    return true;
  });
  e2e::check(found, "no menu bar item " + id);
}

Json ok(const Webview& page, const std::string& promise) {
  auto answer = e2e::call(page, promise);
  if (!answer.contains("ok")) e2e::fail(promise + " failed: " + answer.dump());
  return answer["ok"];
}

std::string err(const Webview& page, const std::string& promise) {
  auto answer = e2e::call(page, promise);
  if (!answer.contains("err")) e2e::fail(promise + " did not fail: " + answer.dump());
  return answer["err"].is_string() ? answer["err"].get<std::string>() : answer["err"].dump();
}

void default_menu(const Webview& page) {
  const Json read = ok(page, "(async () => { const m = await " + kMenu + ".Menu.default(); const subs = await m.items();"
                             " const out = []; for (const s of subs) { const items = await s.items();"
                             " out.push([s.kind, await s.text(), s.id, items.map((i) => i.kind)]); } return out; })()");
  const Json expected = Json::parse(R"([
    ["Submenu", "Edit", null, ["Predefined","Predefined","Predefined","Predefined","Predefined","Predefined","Predefined"]],
    ["Submenu", "Window", "__kestu_window_menu__", ["Predefined","Predefined","Predefined"]],
    ["Submenu", "Help", "__kestu_help_menu__", ["Predefined"]]])");
  e2e::check(read.size() == 3, "default menu: " + read.dump());
  for (std::size_t i = 0; i < 3; ++i) {
    e2e::check(read[i][0] == expected[i][0] && read[i][1] == expected[i][1] && read[i][3] == expected[i][3],
               "default submenu " + std::to_string(i) + ": " + read[i].dump());
    if (!expected[i][2].is_null()) e2e::check(read[i][2] == expected[i][2], "default submenu id " + read[i].dump());
  }
}

void window_menu(const AppHandle& app, const Webview& page) {
  (void)e2e::eval(page, "window.__clicks = []; 1");
  const Json previous = ok(page, "(async () => { window.__bar = await " + kMenu + ".Menu.new({ items: [{ id: 'file', text: 'File', items: ["
                                 "{ id: 'hello', text: 'Hello', accelerator: 'CmdOrCtrl+H', action: (id) => window.__clicks.push(id) },"
                                 "{ id: 'chk', text: 'Check', checked: false },"
                                 "{ id: 'quiet', text: 'Quiet' }] }] });"
                                 " return window.__bar.setAsWindowMenu(); })()");
  e2e::check(previous.is_null(), "a window without a menu answered " + previous.dump());

  // The bar is shown once the main thread has taken the request.
  e2e::wait_until([&] { return on_main(app, [] { return find_named(GTK_WIDGET(main_box()), "hello") != nullptr; }); },
                  "the menu bar in the window");
  const std::string layout = on_main(app, [] {
    GtkBox* box = main_box();
    GList* children = gtk_container_get_children(GTK_CONTAINER(box));
    std::string out;
    for (GList* l = children; l; l = l->next) {
      gboolean expand = FALSE, fill = FALSE;
      guint padding = 0;
      GtkPackType pack;
      gtk_box_query_child_packing(box, GTK_WIDGET(l->data), &expand, &fill, &padding, &pack);
      out += fmt::format("{}:{}{};", G_OBJECT_TYPE_NAME(l->data), expand ? "expand" : "", fill ? "fill" : "");
    }
    g_list_free(children);
    return out;
  });
  e2e::check(layout == "GtkMenuBar:;WebKitWebView:expandfill;", "window box: " + layout);

  click(app, "hello");
  e2e::wait_for_js(page, "window.__clicks.length === 1", "the click reaching the page's action");
  e2e::check(e2e::eval_json(page, "window.__clicks") == Json::array({"hello"}), "page clicks");
  e2e::wait_until([] { return clicks.count("hello") == 1; }, "the click reaching the application's listener");
  e2e::wait_until([] { return window_clicks.count("main:hello") == 1; }, "the click reaching the window's listener");

  // A check item toggles; a click on an item without a handler reaches the listener only.
  click(app, "chk");
  e2e::wait_until([&] { return ok(page, "window.__bar.get('file').then((f) => f.get('chk')).then((c) => c.isChecked())") == Json(true); },
                  "the check item checked");
  click(app, "quiet");
  e2e::wait_until([] { return clicks.count("quiet") == 1; }, "the quiet click at the listener");
  e2e::check(e2e::eval_json(page, "window.__clicks") == Json::array({"hello"}), "an item without a handler reached the page");

  // Asking again for the same items gives the same handles.
  const Json rids = ok(page, "(async () => { const a = await window.__bar.items(); const b = await window.__bar.items();"
                             " return [a[0].rid, b[0].rid, (await window.__bar.get('file')).rid]; })()");
  e2e::check(rids[0] == rids[1] && rids[1] == rids[2], "handles of one item differ: " + rids.dump());
}

void app_menu(const Webview& page) {
  const Json answers = ok(page, "(async () => { const a = await " + kMenu + ".Menu.new({ id: 'app-a' });"
                                " const b = await " + kMenu + ".Menu.new({ id: 'app-b' });"
                                " const first = await a.setAsAppMenu(); const second = await b.setAsAppMenu();"
                                " return [first, second && [second.rid === a.rid, second.id]]; })()");
  e2e::check(answers == Json::parse(R"([null, [true, "app-a"]])"), "set_as_app_menu twice: " + answers.dump());
}

void context_menu(const AppHandle& app, const Webview& page) {
  (void)ok(page, "(async () => { const m = await " + kMenu + ".Menu.new({ items: [{ id: 'ctx', text: 'Context' }] });"
                 " return m.popup({ Logical: { x: 20, y: 30 } }); })()");
  e2e::wait_until([&] {
    return on_main(app, [] {
      GtkWindow* w = main_window();
      GList* menus = w ? gtk_menu_get_for_attach_widget(GTK_WIDGET(w)) : nullptr;
      for (GList* l = menus; l; l = l->next)
        if (gtk_widget_get_mapped(GTK_WIDGET(l->data)) && find_named(GTK_WIDGET(l->data), "ctx")) {
          gtk_menu_popdown(GTK_MENU(l->data));
          return true;
        }
      return false;
    });
  }, "the context menu shown");
}

void copy_paste(const AppHandle& app, const Webview& page) {
  const Json ids = ok(page, "(async () => { document.body.insertAdjacentHTML('beforeend', '<input id=a value=\"moved text\"><input id=b>');"
                            " const copy = await " + kMenu + ".PredefinedMenuItem.new({ item: 'Copy' });"
                            " const paste = await " + kMenu + ".PredefinedMenuItem.new({ item: 'Paste' });"
                            " const file = await window.__bar.get('file'); await file.append([copy, paste]);"
                            " return [copy.id, paste.id]; })()");
  e2e::wait_until([&] { return on_main(app, [id = ids[1].get<std::string>()] { return find_named(GTK_WIDGET(main_box()), id) != nullptr; }); },
                  "the Copy and Paste items in the bar");
  // Keyboard focus in the web view, as a user's click in the page would leave it.
  on_main(app, [] {
    GList* children = gtk_container_get_children(GTK_CONTAINER(main_box()));
    for (GList* l = children; l; l = l->next)
      if (std::string(G_OBJECT_TYPE_NAME(l->data)) == "WebKitWebView") gtk_widget_grab_focus(GTK_WIDGET(l->data));
    g_list_free(children);
    return true;
  });
  (void)e2e::eval(page, "document.getElementById('a').focus(); document.getElementById('a').select(); 1");
  click(app, ids[0].get<std::string>());
  (void)e2e::eval(page, "document.getElementById('b').focus(); 1");
  click(app, ids[1].get<std::string>());
  e2e::wait_for_js(page, "document.getElementById('b').value === 'moved text'", "the text pasted into the second input");
}

// An image icon is drawn only when its pixels fill its size, by the one rule every icon
// follows; any other image leaves the item a plain label (and asks nothing of GDK).
void icons(const AppHandle& app, const Webview& page) {
  (void)ok(page, "(async () => { const px = (n) => Array.from({ length: n }, () => 255);"
                 " const icon = (id, rgba, width, height) => " + kMenu + ".IconMenuItem.new({ id, text: id, icon: { rgba, width, height } });"
                 " const items = [await icon('icon-fits', px(16), 2, 2), await icon('icon-flat', px(0), 1, 0),"
                 " await icon('icon-short', px(12), 2, 2), await icon('icon-long', px(20), 2, 2),"
                 " await icon('icon-huge', px(0), 2147483648, 2147483648)];"
                 " const file = await window.__bar.get('file'); await file.append(items); return null; })()");
  e2e::wait_until([&] { return on_main(app, [] { return find_named(GTK_WIDGET(main_box()), "icon-huge") != nullptr; }); },
                  "the icon items in the bar");
  const std::string drawn = on_main(app, [] {
    std::string out;
    for (const char* id : {"icon-fits", "icon-flat", "icon-short", "icon-long", "icon-huge"}) {
      GtkWidget* item = find_named(GTK_WIDGET(main_box()), id);
      GtkWidget* child = item ? gtk_bin_get_child(GTK_BIN(item)) : nullptr;
      out += fmt::format("{}:{};", id, child && GTK_IS_BOX(child) ? "image" : "label");
    }
    return out;
  });
  e2e::check(drawn == "icon-fits:image;icon-flat:label;icon-short:label;icon-long:label;icon-huge:label;",
             "icons drawn: " + drawn);
}

void refusals(const Webview& page) {
  const std::string popup = err(page, "window.__bar.popup(null, 'nowhere')");
  e2e::check(popup.find("window not found") != std::string::npos, "popup on a missing window: " + popup);
  const std::string bar = err(page, "window.__bar.setAsWindowMenu('nowhere')");
  e2e::check(bar.find("window not found") != std::string::npos, "window menu on a missing window: " + bar);
  const std::string predefined = err(page, kMenu + ".PredefinedMenuItem.new({ text: 'no kind' })");
  e2e::check(!predefined.empty(), "a predefined item without its kind");
  const std::string kind = err(page, "window.__bar.get('file').then((f) => f.get('chk')).then((c) => window.__KESTU__.core.invoke('plugin:menu|items', { rid: c.rid, kind: 'Check' }))");
  e2e::check(kind.find("unexpected menu item kind") != std::string::npos, "items on a check item: " + kind);
}

// A chain of objects built one reference at a time is held to the depth a payload may have:
// a bar 256 objects deep is shown down to its leaf, and one level more is refused, whether it
// is appended or handed to `new`. The page's bar is put back afterwards.
void deep_menus(const AppHandle& app, const Webview& page) {
  (void)ok(page, "(async () => { const m = " + kMenu + "; let top = await m.MenuItem.new({ id: 'deep-leaf', text: 'Deep' });"
                 " for (let i = 0; i < 254; ++i) top = await m.Submenu.new({ text: 'level ' + i, items: [top] });"
                 " window.__deepTop = top; window.__deepBar = await m.Menu.new({ items: [top] });"
                 " return window.__deepBar.setAsWindowMenu(); })()");
  e2e::wait_until([&] { return on_main(app, [] { return find_named(GTK_WIDGET(main_box()), "deep-leaf") != nullptr; }); },
                  "the leaf 256 objects down the window's bar");
  (void)ok(page, "(async () => { window.__deepWrap = await " + kMenu + ".Submenu.new({ text: 'wrap', items: [window.__deepTop] }); return null; })()");
  const std::string too_deep = std::string(menu::kMenuTooDeep);
  const std::string appended = err(page, "window.__deepBar.append(window.__deepWrap)");
  e2e::check(appended.find(too_deep) != std::string::npos, "appending one level too many: " + appended);
  const std::string made = err(page, kMenu + ".Menu.new({ items: [window.__deepWrap] })");
  e2e::check(made.find(too_deep) != std::string::npos, "`new` one level too deep: " + made);
  (void)ok(page, "window.__bar.setAsWindowMenu()");
  e2e::wait_until([&] { return on_main(app, [] { return find_named(GTK_WIDGET(main_box()), "hello") != nullptr; }); },
                  "the page's bar back in the window");
}

std::shared_ptr<menu::Item> bar_with(const std::string& id, const std::string& item_id) {
  auto item = menu::Item::make(menu::Kind::MenuItem, item_id);
  item->set_text(item_id);
  auto bar = menu::Item::make(menu::Kind::Menu, id);
  e2e::check(bool(bar->append({item})), "a menu of " + item_id);
  return bar;
}

// The application menu from the builder is the first window's bar; taking it away leaves the
// window without one, as the page-side steps expect.
void built_app_menu(const AppHandle& app, const Window& main, const std::string& title) {
  wait_for_bar(app, title, "built-item;");
  e2e::check(app.menu() && app.menu()->id() == "built", "the builder's application menu");
  e2e::check(main.has_app_wide_menu(), "the first window shows the application menu");
  auto removed = main.remove_menu();
  e2e::check(removed && *removed == app.menu(), "remove_menu answers the application menu");
  wait_for_bar(app, title, "-");
  // The page-side steps start without an application menu.
  auto cleared = app.set_menu(nullptr);
  e2e::check(cleared && (*cleared)->id() == "built", "AppHandle::set_menu answers the builder's menu");
}

void native_menus(const AppHandle& app, const Window& main, const std::string& title) {
  auto own = bar_with("own-bar", "native-own");
  auto previous = main.set_menu(own);
  e2e::check(previous && *previous && (*previous)->items() && !(*previous)->items()->empty() &&
                 (*previous)->items()->front()->id() == "file",
             "Window::set_menu answers the page's bar");
  wait_for_bar(app, title, "native-own;");

  // Changes to an item are redrawn in the bar that shows it.
  auto item = own->items()->front();
  item->set_text("Renamed");
  item->set_enabled(false);
  std::string drawn;
  e2e::wait_until([&] {
    drawn = on_main(app, [title] {
      GtkWidget* w = find_named(GTK_WIDGET(box_titled(title)), "native-own");
      if (!w) return std::string("none");
      return std::string(gtk_menu_item_get_label(GTK_MENU_ITEM(w))) + (gtk_widget_get_sensitive(w) ? ":on" : ":off");
    });
    return drawn == "Renamed:off";
  }, "the renamed, disabled item drawn (last seen " + drawn + ")");

  // The application menu goes to a window created afterwards; a window with its own keeps it.
  auto app_bar = bar_with("native-app-bar", "native-app");
  auto replaced = app.set_menu(app_bar);
  e2e::check(replaced && *replaced && (*replaced)->id() == "app-b", "AppHandle::set_menu answers the previous menu");
  auto later = WindowBuilder(app, "later").title("Later").build();
  e2e::check(bool(later), "the later window");
  wait_for_bar(app, "Later", "native-app;");
  e2e::check(bar_of(app, title) == "native-own;", "the window's own menu gave way to the application menu");
  e2e::check(later->menu() == app_bar && later->has_app_wide_menu(), "the later window's slot");

  // Without its own menu the window falls back to the application menu, and follows it.
  auto removed = main.remove_menu();
  e2e::check(removed && *removed == own, "remove_menu answers the window's own menu");
  wait_for_bar(app, title, "native-app;");
  e2e::check(main.has_app_wide_menu(), "the fallback is the application menu");
  (void)app.set_menu(bar_with("native-two-bar", "native-two"));
  wait_for_bar(app, title, "native-two;");
  wait_for_bar(app, "Later", "native-two;");
  (void)later->destroy();
  e2e::wait_until([&] { return bar_of(app, "Later") == "?"; }, "the later window gone");
}

void scenario(const AppHandle& app) {
  auto page = app.get_webview("main");
  e2e::check(page.has_value(), "web view registered");
  e2e::wait_for_js(*page, "window.__pageReady === true && window.__KESTU__ !== undefined", "the page and its API");
  app.get_window("main")->on_menu_event(
      [](const Window& window, const std::string& id) { window_clicks.add(window.label() + ":" + id); });
  const Window main = *app.get_window("main");
  const std::string title = main.title().value();
  built_app_menu(app, main, title);
  default_menu(*page);
  window_menu(app, *page);
  app_menu(*page);
  context_menu(app, *page);
  copy_paste(app, *page);
  icons(app, *page);
  refusals(*page);
  deep_menus(app, *page);
  native_menus(app, main, title);
}

}  // namespace

int main() {
  e2e::start_watchdog();
  auto main = e2e::page_window("index.html");
  auto builder = e2e::page_builder();
  builder.on_menu_event([](const AppHandle&, const std::string& id) { clicks.add(id); });
  builder.menu([](const AppHandle&) -> Result<std::shared_ptr<menu::Item>> { return bar_with("built", "built-item"); });
  auto ctx = e2e::test_context({main});
  e2e::with_global_api(ctx);
  std::vector<std::string> allowed;
  for (const char* c : {"new", "create_default", "append", "prepend", "insert", "remove", "remove_at", "items", "get",
                        "popup", "set_as_app_menu", "set_as_window_menu", "text", "set_text", "is_enabled",
                        "set_enabled", "set_accelerator", "is_checked", "set_checked", "set_icon"})
    allowed.push_back(fmt::format("plugin:menu|{}", c));
  ctx.runtime_authority = e2e::allow_local(allowed);
  e2e::run_after_ready(std::move(builder), std::move(ctx), scenario);
}
