#pragma once
// Turning decoded payloads into menu objects: existing items are looked up in the caller's
// resource table, the rest are made new, and every handler met is reported to `on_handler`.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kestu/error.hpp"
#include "kestu/menu/item.hpp"
#include "kestu/menu/payload.hpp"
#include "kestu/resources/resource_table.hpp"

namespace kestu::menu {

struct BuildContext {
  const ResourceTable& resources;
  std::function<void(const std::shared_ptr<Item>& item, ipc::JavaScriptChannelId handler)> on_handler;
};

// The object of `rid` if it is of `kind`; otherwise the bad-resource-id error.
[[nodiscard]] Result<std::shared_ptr<Item>> lookup(const ResourceTable& resources, ResourceId rid, Kind kind);

// "CmdOrCtrl+Shift+K" and the like; the parser's error text on failure.
[[nodiscard]] Result<Accelerator> accelerator_from_text(std::string_view text);
// A theme icon's name, or an image from the argument (a resource id is looked up in `resources`).
[[nodiscard]] Result<Icon> icon_from_arg(const IconArg& arg, const ResourceTable& resources);

// One object, or every object in order; the first failure ends the building.
[[nodiscard]] Result<std::shared_ptr<Item>> build_item(const ItemPayload& payload, const BuildContext& context);
[[nodiscard]] Result<std::vector<std::shared_ptr<Item>>> build_items(const std::vector<ItemPayload>& payloads,
                                                                     const BuildContext& context);
// The object `new` makes from its options.
[[nodiscard]] Result<std::shared_ptr<Item>> build_new(Kind kind, const NewOptions& options,
                                                      const BuildContext& context);

// Edit, Window and Help, as `create_default` answers them.
[[nodiscard]] std::shared_ptr<Item> default_menu(std::string app_name, std::string app_version);

inline constexpr std::string_view kWindowMenuId = "__kestu_window_menu__";
inline constexpr std::string_view kHelpMenuId = "__kestu_help_menu__";

}  // namespace kestu::menu
