// The menu command set: pages build menus, change them, show them as context menus, window
// menu bars or the application menu, and hear clicks through channels.
#include <initializer_list>

#include "kestu/plugins/plugin_builder.hpp"
#include "kestu/plugins/command_plugin.hpp"
#include "kestu/plugins/core_commands.hpp"
#include "kestu/config/geometry.hpp"
#include "kestu/dispatch/command.hpp"
#include "kestu/manager/webview.hpp"
#include "kestu/manager/window.hpp"
#include "kestu/menu/build.hpp"
#include "kestu/plugins/menu/channels.hpp"
#include "kestu/menu/payload.hpp"
#include "kestu/manager/menu_slots.hpp"
#include "kestu/manager/menu_listeners.hpp"
#include "kestu/util/log.hpp"

namespace kestu::commands {

namespace {

using menu::Item;
using menu::Kind;
using ItemPtr = std::shared_ptr<Item>;

// The handle a page holds on `item`: the one it already has, or a new one.
ResourceId handle_for(ResourceTable& table, const ItemPtr& item) {
  if (auto rid = table.find(item.get())) return *rid;
  return table.add(item);
}

nlohmann::json triple(ResourceTable& table, const ItemPtr& item) {
  if (!item) return nullptr;
  return nlohmann::json::array({handle_for(table, item), item->id(), std::string(menu::kind_name(item->kind()))});
}

nlohmann::json pair(ResourceTable& table, const ItemPtr& item) {
  if (!item) return nullptr;
  return nlohmann::json::array({handle_for(table, item), item->id()});
}

// The object of `rid` as `kind`, if the command takes that kind.
Result<ItemPtr> object(const InvokeMessage& m, ResourceId rid, Kind kind, std::initializer_list<Kind> accepted) {
  if (std::find(accepted.begin(), accepted.end(), kind) == accepted.end()) return fail(menu::unexpected_kind());
  return menu::lookup(m.webview.resources(), rid, kind);
}

constexpr std::initializer_list<Kind> kContainers{Kind::Menu, Kind::Submenu};
constexpr std::initializer_list<Kind> kTexted{Kind::MenuItem, Kind::Check, Kind::Icon, Kind::Predefined, Kind::Submenu};
constexpr std::initializer_list<Kind> kEnablable{Kind::MenuItem, Kind::Check, Kind::Icon, Kind::Submenu};
constexpr std::initializer_list<Kind> kWithKeys{Kind::MenuItem, Kind::Check, Kind::Icon};
constexpr std::initializer_list<Kind> kWithIcon{Kind::Icon, Kind::Submenu};

std::shared_ptr<menu::MenuChannels> channels_of(const InvokeMessage& m) {
  return m.app.manager().state.try_get<menu::MenuChannels>();
}

// Whether the web view a channel evaluates into is still the one registered under its label.
auto page_alive(const AppManager& manager) {
  return [&manager](const menu::ChannelPage& page) {
    auto webview = manager.webviews.get(page.webview_label);
    return webview && webview->dispatcher().webview_id() == page.webview_id;
  };
}

void register_channel(const InvokeMessage& m, const ItemPtr& item, Channel channel) {
  auto channels = channels_of(m);
  if (!channels) return;
  channels->insert(item, std::move(channel), menu::ChannelPage{m.webview.label(), m.webview.dispatcher().webview_id()},
                   page_alive(m.app.manager()));
}

menu::BuildContext build_context(const InvokeMessage& m) {
  return menu::BuildContext{m.webview.resources(), [&m](const ItemPtr& item, ipc::JavaScriptChannelId id) {
                              register_channel(m, item, Channel::channel_on(m.app.manager(), m.webview, id));
                            }};
}

Result<std::vector<ItemPtr>> build_payloads(const InvokeMessage& m, const std::vector<menu::ItemPayload>& payloads) {
  return menu::build_items(payloads, build_context(m));
}

// The window named, or the caller's; a label that names no window is refused.
Result<Window> target_window(const InvokeMessage& m, const std::optional<std::string>& label) {
  auto window = m.app.get_window(label ? *label : m.webview.window_label());
  if (!window) return fail(ErrorKind::WindowNotFound);
  return *window;
}

Result<std::optional<menu::PopupPosition>> popup_position(const std::optional<nlohmann::json>& at) {
  if (!at) return std::optional<menu::PopupPosition>{};
  auto position = decode_position(*at);
  if (!position) return fail(Error::invalid_args("popup", "at", position.error()));
  if (const auto* p = std::get_if<PhysicalPosition>(&*position))
    return std::optional(menu::PopupPosition{static_cast<double>(p->x), static_cast<double>(p->y), true});
  const auto& l = std::get<LogicalPosition>(*position);
  return std::optional(menu::PopupPosition{l.x, l.y, false});
}

void add_building(CommandSet& set) {
  set.add(command("new")
              .arg<Kind>("kind")
              .arg<std::optional<menu::NewOptions>>("options")
              .channel("handler")
              .sync([](const InvokeMessage& m, Kind kind, std::optional<menu::NewOptions> options,
                       Channel handler) -> Result<nlohmann::json> {
                auto made = menu::build_new(kind, options.value_or(menu::NewOptions{}), build_context(m));
                if (!made) return fail(std::move(made.error()));
                const ResourceId rid = m.webview.resources().add(*made);
                register_channel(m, *made, std::move(handler));
                return nlohmann::json::array({rid, (*made)->id()});
              }));
  set.add(command("create_default").sync([](const InvokeMessage& m) {
    const auto& package = m.app.manager().package_info();
    auto made = menu::default_menu(package.name, package.version.to_string());
    return nlohmann::json::array({m.webview.resources().add(made), made->id()});
  }));
  auto inserting = [](std::string name) {
    return command(std::move(name))
        .arg<ResourceId>("rid")
        .arg<Kind>("kind")
        .arg<std::vector<menu::ItemPayload>>("items");
  };
  set.add(inserting("append").sync([](const InvokeMessage& m, ResourceId rid, Kind kind,
                                          std::vector<menu::ItemPayload> items) -> Result<> {
    auto target = object(m, rid, kind, kContainers);
    if (!target) return fail(std::move(target.error()));
    auto built = build_payloads(m, items);
    if (!built) return fail(std::move(built.error()));
    return (*target)->append(*built);
  }));
  set.add(inserting("prepend").sync([](const InvokeMessage& m, ResourceId rid, Kind kind,
                                           std::vector<menu::ItemPayload> items) -> Result<> {
    auto target = object(m, rid, kind, kContainers);
    if (!target) return fail(std::move(target.error()));
    auto built = build_payloads(m, items);
    if (!built) return fail(std::move(built.error()));
    return (*target)->prepend(*built);
  }));
  set.add(inserting("insert").arg<std::size_t>("position").sync(
      [](const InvokeMessage& m, ResourceId rid, Kind kind, std::vector<menu::ItemPayload> items,
         std::size_t position) -> Result<> {
        auto target = object(m, rid, kind, kContainers);
        if (!target) return fail(std::move(target.error()));
        auto built = build_payloads(m, items);
        if (!built) return fail(std::move(built.error()));
        return (*target)->insert(*built, position);
      }));
  set.add(command("remove")
              .arg<ResourceId>("rid")
              .arg<Kind>("kind")
              .arg<menu::ExistingItemArg>("item")
              .sync([](const InvokeMessage& m, ResourceId rid, Kind kind, menu::ExistingItemArg item) -> Result<> {
                auto target = object(m, rid, kind, kContainers);
                if (!target) return fail(std::move(target.error()));
                auto child = menu::lookup(m.webview.resources(), item.rid, item.kind);
                if (!child) return fail(std::move(child.error()));
                return (*target)->remove(**child);
              }));
  set.add(command("remove_at")
              .arg<ResourceId>("rid")
              .arg<Kind>("kind")
              .arg<std::size_t>("position")
              .sync([](const InvokeMessage& m, ResourceId rid, Kind kind, std::size_t position) -> Result<nlohmann::json> {
                auto target = object(m, rid, kind, kContainers);
                if (!target) return fail(std::move(target.error()));
                auto removed = (*target)->remove_at(position);
                if (!removed) return fail(std::move(removed.error()));
                return triple(m.webview.resources(), *removed);
              }));
  set.add(command("items").arg<ResourceId>("rid").arg<Kind>("kind").sync(
      [](const InvokeMessage& m, ResourceId rid, Kind kind) -> Result<nlohmann::json> {
        auto target = object(m, rid, kind, kContainers);
        if (!target) return fail(std::move(target.error()));
        auto items = (*target)->items();
        if (!items) return fail(std::move(items.error()));
        auto out = nlohmann::json::array();
        for (const auto& item : *items) out.push_back(triple(m.webview.resources(), item));
        return out;
      }));
  set.add(command("get").arg<ResourceId>("rid").arg<Kind>("kind").arg<std::string>("id").sync(
      [](const InvokeMessage& m, ResourceId rid, Kind kind, std::string id) -> Result<nlohmann::json> {
        auto target = object(m, rid, kind, kContainers);
        if (!target) return fail(std::move(target.error()));
        auto found = (*target)->get(id);
        if (!found) return fail(std::move(found.error()));
        return triple(m.webview.resources(), *found);
      }));
}

void add_showing(CommandSet& set) {
  set.add(command("popup")
              .arg<ResourceId>("rid")
              .arg<Kind>("kind")
              .arg<std::optional<std::string>>("window")
              .arg<std::optional<nlohmann::json>>("at")
              .async([](const InvokeMessage& m, ResourceId rid, Kind kind, std::optional<std::string> label,
                        std::optional<nlohmann::json> at) -> Result<> {
                auto target = object(m, rid, kind, kContainers);
                if (!target) return fail(std::move(target.error()));
                auto position = popup_position(at);
                if (!position) return fail(std::move(position.error()));
                auto window = target_window(m, label);
                if (!window) return fail(std::move(window.error()));
                return menu::popup_menu(*window, *target, *position);
              }));
  set.add(command("set_as_app_menu").arg<ResourceId>("rid").async([](const InvokeMessage& m, ResourceId rid) -> Result<nlohmann::json> {
    auto target = menu::lookup(m.webview.resources(), rid, Kind::Menu);
    if (!target) return fail(std::move(target.error()));
    auto previous = m.app.set_menu(*target);
    if (!previous) return fail(std::move(previous.error()));
    return pair(m.webview.resources(), *previous);
  }));
  set.add(command("set_as_window_menu")
              .arg<ResourceId>("rid")
              .arg<std::optional<std::string>>("window")
              .async([](const InvokeMessage& m, ResourceId rid, std::optional<std::string> label) -> Result<nlohmann::json> {
                auto target = menu::lookup(m.webview.resources(), rid, Kind::Menu);
                if (!target) return fail(std::move(target.error()));
                auto window = target_window(m, label);
                if (!window) return fail(std::move(window.error()));
                auto previous = window->set_menu(*target);
                if (!previous) return fail(std::move(previous.error()));
                return pair(m.webview.resources(), *previous);
              }));
  // Menus of another desktop's application object; nothing to do here.
  for (const char* name : {"set_as_windows_menu_for_nsapp", "set_as_help_menu_for_nsapp"}) {
    set.add(command(name).arg<ResourceId>("rid").sync([](const InvokeMessage& m, ResourceId rid) -> Result<> {
      auto target = menu::lookup(m.webview.resources(), rid, Kind::Submenu);
      if (!target) return fail(std::move(target.error()));
      return {};
    }));
  }
}

void add_properties(CommandSet& set) {
  set.add(command("text").arg<ResourceId>("rid").arg<Kind>("kind").sync(
      [](const InvokeMessage& m, ResourceId rid, Kind kind) -> Result<std::string> {
        auto target = object(m, rid, kind, kTexted);
        if (!target) return fail(std::move(target.error()));
        return (*target)->text();
      }));
  set.add(command("set_text").arg<ResourceId>("rid").arg<Kind>("kind").arg<std::string>("text").sync(
      [](const InvokeMessage& m, ResourceId rid, Kind kind, std::string text) -> Result<> {
        auto target = object(m, rid, kind, kTexted);
        if (!target) return fail(std::move(target.error()));
        (*target)->set_text(std::move(text));
        return {};
      }));
  set.add(command("is_enabled").arg<ResourceId>("rid").arg<Kind>("kind").sync(
      [](const InvokeMessage& m, ResourceId rid, Kind kind) -> Result<bool> {
        auto target = object(m, rid, kind, kEnablable);
        if (!target) return fail(std::move(target.error()));
        return (*target)->enabled();
      }));
  set.add(command("set_enabled").arg<ResourceId>("rid").arg<Kind>("kind").arg<bool>("enabled").sync(
      [](const InvokeMessage& m, ResourceId rid, Kind kind, bool enabled) -> Result<> {
        auto target = object(m, rid, kind, kEnablable);
        if (!target) return fail(std::move(target.error()));
        (*target)->set_enabled(enabled);
        return {};
      }));
  set.add(command("set_accelerator")
              .arg<ResourceId>("rid")
              .arg<Kind>("kind")
              .arg<std::optional<std::string>>("accelerator")
              .sync([](const InvokeMessage& m, ResourceId rid, Kind kind, std::optional<std::string> text) -> Result<> {
                auto target = object(m, rid, kind, kWithKeys);
                if (!target) return fail(std::move(target.error()));
                if (!text) {
                  (*target)->set_accelerator(std::nullopt);
                  return {};
                }
                auto parsed = menu::accelerator_from_text(*text);
                if (!parsed) return fail(std::move(parsed.error()));
                (*target)->set_accelerator(std::move(*parsed));
                return {};
              }));
  set.add(command("is_checked").arg<ResourceId>("rid").sync([](const InvokeMessage& m, ResourceId rid) -> Result<bool> {
    auto target = menu::lookup(m.webview.resources(), rid, Kind::Check);
    if (!target) return fail(std::move(target.error()));
    return (*target)->checked();
  }));
  set.add(command("set_checked").arg<ResourceId>("rid").arg<bool>("checked").sync(
      [](const InvokeMessage& m, ResourceId rid, bool checked) -> Result<> {
        auto target = menu::lookup(m.webview.resources(), rid, Kind::Check);
        if (!target) return fail(std::move(target.error()));
        (*target)->set_checked(checked);
        return {};
      }));
  set.add(command("set_icon")
              .arg<ResourceId>("rid")
              .arg<Kind>("kind")
              .arg<std::optional<menu::IconArg>>("icon")
              .sync([](const InvokeMessage& m, ResourceId rid, Kind kind, std::optional<menu::IconArg> icon) -> Result<> {
                auto target = object(m, rid, kind, kWithIcon);
                if (!target) return fail(std::move(target.error()));
                if (!icon) {
                  (*target)->set_icon(std::nullopt);
                  return {};
                }
                auto made = menu::icon_from_arg(*icon, m.webview.resources());
                if (!made) return fail(std::move(made.error()));
                (*target)->set_icon(std::move(*made));
                return {};
              }));
}

// A click goes to the windows' own listeners and to the page channel registered for the item,
// while that page is still there. A destroyed window's web views have left the registry by the
// time its event comes, so their channels go with it (and any of a web view closed earlier).
void deliver_menu_event(const AppHandle& app, const RunEvent& event) {
  auto& manager = app.manager();
  if (const auto* e = std::get_if<run_event::WindowEvent>(&event);
      e && std::holds_alternative<runtime::window_event::Destroyed>(e->event)) {
    if (auto slots = manager.state.try_get<menu::MenuSlots>()) slots->window_destroyed(e->label);
    if (auto listeners = manager.state.try_get<menu::WindowMenuListeners>()) listeners->forget(e->label);
    if (auto channels = manager.state.try_get<menu::MenuChannels>()) channels->drop_gone(page_alive(manager));
    return;
  }
  const auto* click = std::get_if<run_event::MenuEvent>(&event);
  if (!click) return;
  if (auto listeners = manager.state.try_get<menu::WindowMenuListeners>()) listeners->deliver(app, click->id);
  auto channels = manager.state.try_get<menu::MenuChannels>();
  if (!channels) return;
  auto channel = channels->lookup(click->id, page_alive(manager));
  if (channel) (void)channel->send_json(click->id);
}

}  // namespace

std::unique_ptr<Plugin> menu_plugin() {
  CommandSet set;
  add_building(set);
  add_showing(set);
  add_properties(set);
  PluginBuilder builder("menu");
  builder.invoke_handler(std::move(set).handler());
  auto channels = std::make_shared<menu::MenuChannels>();
  builder.setup([channels](const AppHandle& app, const PluginApi&) -> std::expected<void, std::string> {
    app.manager().state.set(channels);
    app.manager().state.emplace<menu::MenuSlots>();
    return {};
  });
  builder.on_event(deliver_menu_event);
  // A page that starts loading can no longer hear the channels the one before it made.
  builder.on_page_load([channels](const Webview& webview, const PageLoadPayload& load) {
    if (load.event == PageLoadPayload::Event::Started) channels->drop_webview(webview.label());
  });
  auto plugin = builder.try_build();
  if (!plugin) util::fatal("valid plugin");
  return std::move(*plugin);
}

}  // namespace kestu::commands
