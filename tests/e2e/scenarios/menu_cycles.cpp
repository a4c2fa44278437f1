// Windows opened and destroyed over and over, each page building a menu bar whose item has an
// action: nothing a destroyed page made stays with the application. The click channels of its
// menus hold the page's web view, and the web view holds the page's menus, so once the window
// is gone each of its menu objects must be freed and its channel entries dropped; the main
// page's menu keeps its entry and its clicks. Run with the leak check on in the sanitizer trees.
#include <gtk/gtk.h>

#include <fmt/format.h>

#include <future>

#include "kestu/manager/app_manager.hpp"
#include "kestu/manager/webview_builder.hpp"
#include "kestu/manager/window_builder.hpp"
#include "kestu/plugins/menu/channels.hpp"
#include "kestu/menu/item.hpp"
#include "kestu/plugins/global_api.hpp"
#include "harness/scenario.hpp"

using namespace kestu;

namespace {

constexpr int kCycles = 4;

// A menu bar with one item that has an action, set as the window's menu; answers the rid of
// the item, which the page holds.
const std::string kBuildMenu =
    "(async () => { const menu = window.__KESTU__.menu;"
    " const bar = await menu.Menu.new({ items: [{ id: 'file', text: 'File', items: ["
    " { id: ID, text: 'Say', action: (id) => { window.__clicks = (window.__clicks || []).concat([id]); } }] }] });"
    " await bar.setAsWindowMenu(); const file = await bar.get('file'); return (await file.get(ID)).rid; })()";

std::string build_menu_script(const std::string& item_id) {
  std::string script = kBuildMenu;
  for (auto at = script.find("ID"); at != std::string::npos; at = script.find("ID", at))
    script.replace(at, 2, fmt::format("'{}'", item_id));
  return script;
}

Window open_page_window(const AppHandle& app, const std::string& label) {
  WindowConfig page;
  page.url = WebviewUrl::custom_protocol("test://localhost/index.html");
  auto made = WindowBuilder(app, label).with_webview(WebviewBuilder(label, page));
  e2e::check(made && made->second, fmt::format("window {} not created", label));
  e2e::wait_for_js(*made->second, "window.__pageReady === true && window.__KESTU__ !== undefined",
                   fmt::format("the page and its API in {}", label));
  return made->first;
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

// Activates the menu-bar item with that id in any window, as a click would; false when no
// window shows it.
bool click(const AppHandle& app, const std::string& id) {
  auto done = std::make_shared<std::promise<bool>>();
  auto answer = done->get_future();
  if (!app.run_on_main_thread([done, id] {
        GList* all = gtk_window_list_toplevels();
        GtkWidget* item = nullptr;
        for (GList* l = all; l && !item; l = l->next) item = find_named(GTK_WIDGET(l->data), id);
        g_list_free(all);
        if (item) gtk_menu_item_activate(GTK_MENU_ITEM(item));
        done->set_value(item != nullptr);
      }))
    e2e::fail("could not post to the main thread");
  return answer.get();
}

// The item `rid` names in the page's resource table, as a weak reference.
std::weak_ptr<menu::Item> held_item(const Webview& webview, const nlohmann::json& answer) {
  e2e::check(answer.contains("ok") && answer["ok"].is_number_unsigned(), "building the menu: " + answer.dump());
  auto item = webview.resources().get<menu::Item>(answer["ok"].get<ResourceId>());
  e2e::check(item.has_value(), "the page's item is not in its resource table");
  return *item;
}

void scenario(const AppHandle& app) {
  AppManager& manager = app.manager();
  auto channels = manager.state.try_get<menu::MenuChannels>();
  e2e::check(channels != nullptr, "the menu channels are not managed");

  // The main page keeps its menu throughout: its entries must outlive every other window.
  const Webview main = *app.get_webview("main");
  e2e::wait_for_js(main, "window.__pageReady === true && window.__KESTU__ !== undefined", "the main page and its API");
  const auto main_item = held_item(main, e2e::call(main, build_menu_script("main-say")));
  const std::size_t main_entries = channels->size();
  e2e::check(main_entries > 0, "the main page's menu made no channel entries");

  std::vector<std::weak_ptr<menu::Item>> made_by_closed_pages;
  for (int i = 0; i < kCycles; ++i) {
    // Half the cycles reuse one label, as a window reopened by the user does.
    const std::string label = i % 2 == 0 ? "cycle" : fmt::format("cycle-{}", i);
    {
      const Window window = open_page_window(app, label);
      const Webview webview = *app.get_webview(label);
      made_by_closed_pages.push_back(held_item(webview, e2e::call(webview, build_menu_script(fmt::format("say-{}", i)))));
      e2e::check(channels->size() > main_entries, fmt::format("the menu of {} made no channel entries", label));
      (void)window.destroy();
    }
    e2e::wait_until([&] { return !app.get_window(label) && !app.get_webview(label); },
                    fmt::format("{} unregistered", label));
  }

  // Nothing but the main page's entries is left, and every menu a closed page made is freed.
  e2e::wait_until([&] { return channels->size() == main_entries; },
                  fmt::format("the channel entries of the destroyed pages dropped ({} left, {} are main's)",
                              channels->size(), main_entries));
  for (std::size_t i = 0; i < made_by_closed_pages.size(); ++i)
    e2e::wait_until([&] { return made_by_closed_pages[i].expired(); },
                    fmt::format("the menu item of closed page {} freed", i));

  // The main page's item is still there and its click still reaches the page.
  e2e::check(!main_item.expired(), "the main page's menu item was freed");
  e2e::wait_until([&] { return click(app, "main-say"); }, "the main page's item in its menu bar");
  e2e::wait_for_js(main, "(window.__clicks || []).length === 1 && window.__clicks[0] === 'main-say'",
                   "the main page's click after the other windows went");
}

}  // namespace

int main() {
  e2e::start_watchdog();
  auto main = e2e::page_window("index.html");
  auto builder = e2e::page_builder();
  auto ctx = e2e::test_context({main});
  e2e::with_global_api(ctx);
  std::vector<std::string> labels{"main", "cycle"};
  for (int i = 0; i < kCycles; ++i) labels.push_back(fmt::format("cycle-{}", i));
  ctx.runtime_authority =
      e2e::allow_local({"plugin:menu|new", "plugin:menu|get", "plugin:menu|set_as_window_menu"}, labels);
  e2e::run_after_ready(std::move(builder), std::move(ctx), scenario);
}
