/*
 * Builds menu items from payloads and options, taking images and existing items from the resource
 * table. build_item and build_items call each other for submenus, so a tree is built depth first
 * and children are attached to their parent once they have all been made. build_new serves a
 * request for a single new item and fits its looser options to the kind asked for. An error at any
 * depth ends the build and is passed up to the caller.
 */
#include "kestu/menu/build.hpp"

#include "kestu/util/overloaded.hpp"

namespace kestu::menu {

namespace {

Result<std::optional<AboutMetadata>> about_from_arg(const std::optional<AboutArg>& arg, const ResourceTable& resources) {
  // No argument is a success that holds an empty optional, which the caller can tell from an icon
  // that failed to load.
  if (!arg) return std::optional<AboutMetadata>{};
  AboutMetadata out = arg->text;
  if (arg->icon) {
    auto image = arg->icon->into_img(resources);
    if (!image) return fail(std::move(image.error()));
    out.icon = std::move(*image);
  }
  return std::optional<AboutMetadata>(std::move(out));
}

Result<std::shared_ptr<Item>> build_predefined(const PredefinedArg& arg, const std::optional<std::string>& text,
                                               const ResourceTable& resources) {
  auto about = about_from_arg(arg.about, resources);
  if (!about) return fail(std::move(about.error()));
  return Item::make_predefined(arg.which, text, std::move(*about));
}

// Applies the fields every leaf and submenu share.
Result<> apply_common(Item& item, const std::optional<std::string>& text, const std::optional<bool>& enabled,
                      const std::optional<std::string>& accelerator, const std::optional<IconArg>& icon,
                      const ResourceTable& resources) {
  // Absent text becomes an empty string, while an absent enabled flag, accelerator or icon leaves
  // the item as Item::make set it up.
  item.set_text(text.value_or(""));
  if (enabled) item.set_enabled(*enabled);
  if (accelerator) {
    auto parsed = accelerator_from_text(*accelerator);
    if (!parsed) return fail(std::move(parsed.error()));
    item.set_accelerator(std::move(*parsed));
  }
  if (icon) {
    auto made = icon_from_arg(*icon, resources);
    if (!made) return fail(std::move(made.error()));
    item.set_icon(std::move(*made));
  }
  return {};
}

}  // namespace

// Answers the registered item itself, not a copy. An id that exists but names another kind fails
// as a bad resource id, so callers can rely on the kind they asked for.
Result<std::shared_ptr<Item>> lookup(const ResourceTable& resources, ResourceId rid, Kind kind) {
  auto item = resources.get<Item>(rid);
  if (!item) return fail(std::move(item.error()));
  if ((*item)->kind() != kind) return fail(Error::bad_resource_id(rid));
  return *item;
}

Result<Accelerator> accelerator_from_text(std::string_view text) {
  auto parsed = parse_accelerator(text);
  if (!parsed) return fail(Error::other(std::move(parsed.error())));
  return std::move(*parsed);
}

Result<Icon> icon_from_arg(const IconArg& arg, const ResourceTable& resources) {
  // A string is taken as an icon name and is not looked up here; the other alternative is an
  // image, resolved through the resource table.
  if (const auto* name = std::get_if<std::string>(&arg.value)) return Icon(*name);
  auto image = std::get<JsImage>(arg.value).into_img(resources);
  if (!image) return fail(std::move(image.error()));
  return Icon(std::shared_ptr<const Image>(std::move(*image)));
}

Result<std::shared_ptr<Item>> build_item(const ItemPayload& payload, const BuildContext& context) {
  // std::visit needs one return type from all the alternatives. The longer lambdas spell it out
  // because they return both failures and items.
  return std::visit(
      util::Overloaded{
          [&](const ExistingItemArg& p) { return lookup(context.resources, p.rid, p.kind); },
          [&](const PredefinedPayload& p) { return build_predefined(p.item, p.text, context.resources); },
          [&](const LeafPayload& p) -> Result<std::shared_ptr<Item>> {
            auto item = Item::make(p.kind, p.id);
            if (auto r = apply_common(*item, p.text, p.enabled, p.accelerator, p.icon, context.resources); !r)
              return fail(std::move(r.error()));
            if (p.kind == Kind::Check) item->set_checked(p.checked);
            // Comes after the shared fields, so a leaf whose accelerator or icon was refused
            // passes no handler on.
            if (p.handler && context.on_handler) context.on_handler(item, *p.handler);
            return item;
          },
          [&](const SubmenuPayload& p) -> Result<std::shared_ptr<Item>> {
            auto item = Item::make(Kind::Submenu, p.id);
            // A submenu has no accelerator, hence the nullopt.
            if (auto r = apply_common(*item, p.text, p.enabled, std::nullopt, p.icon, context.resources); !r)
              return fail(std::move(r.error()));
            auto children = build_items(p.items, context);
            if (!children) return fail(std::move(children.error()));
            if (auto r = item->append(*children); !r) return fail(std::move(r.error()));
            return item;
          },
      },
      payload.value);
}

// Keeps the order of the payloads; an empty list gives an empty vector, and the first failure
// drops the items made so far.
Result<std::vector<std::shared_ptr<Item>>> build_items(const std::vector<ItemPayload>& payloads,
                                                       const BuildContext& context) {
  std::vector<std::shared_ptr<Item>> out;
  out.reserve(payloads.size());
  for (const auto& payload : payloads) {
    auto item = build_item(payload, context);
    if (!item) return fail(std::move(item.error()));
    out.push_back(std::move(*item));
  }
  return out;
}

// Predefined items and menus return early because they do not take the shared fields. For a menu
// just the id and the items count; text, icon or enabled flag in its options are ignored.
Result<std::shared_ptr<Item>> build_new(Kind kind, const NewOptions& o, const BuildContext& context) {
  if (kind == Kind::Predefined) {
    if (!o.item) return fail(Error::other("a predefined menu item needs `item` in its options"));
    return build_predefined(*o.item, o.text, context.resources);
  }
  auto item = Item::make(kind, o.id);
  if (kind == Kind::Menu) {
    if (o.items) {
      auto children = build_items(*o.items, context);
      if (!children) return fail(std::move(children.error()));
      if (auto r = item->append(*children); !r) return fail(std::move(r.error()));
    }
    return item;
  }
  const bool leaf = kind != Kind::Submenu;
  std::optional<IconArg> icon = o.icon;
  // An icon item without an icon gets the named icon "User".
  if (kind == Kind::Icon && !icon) icon = IconArg{std::string("User")};
  // Cleared before apply_common, so an icon given for a check item, say, is not even resolved and
  // cannot make the build fail.
  if (kind != Kind::Icon && kind != Kind::Submenu) icon.reset();
  if (auto r = apply_common(*item, o.text, o.enabled, leaf ? o.accelerator : std::nullopt, icon, context.resources); !r)
    return fail(std::move(r.error()));
  // Without a value in the options, a check item starts unchecked.
  if (kind == Kind::Check) item->set_checked(o.checked.value_or(false));
  if (kind == Kind::Submenu && o.items) {
    auto children = build_items(*o.items, context);
    if (!children) return fail(std::move(children.error()));
    if (auto r = item->append(*children); !r) return fail(std::move(r.error()));
  }
  return item;
}

// Makes new items at each call, so two menus from here share none. The Window and Help submenus
// carry fixed ids by which other code can recognise them, while Edit passes none. The name and
// version appear in the About item's metadata.
std::shared_ptr<Item> default_menu(std::string app_name, std::string app_version) {
  auto submenu = [](std::string text, std::optional<std::string> id, std::vector<std::shared_ptr<Item>> items) {
    auto sub = Item::make(Kind::Submenu, std::move(id));
    sub->set_text(std::move(text));
    (void)sub->append(items);
    return sub;
  };
  using P = Predefined;
  auto p = [](P which) { return Item::make_predefined(which); };
  AboutMetadata about;
  about.name = std::move(app_name);
  about.version = std::move(app_version);
  auto menu = Item::make(Kind::Menu);
  (void)menu->append({
      submenu("Edit", std::nullopt, {p(P::Undo), p(P::Redo), p(P::Separator), p(P::Cut), p(P::Copy), p(P::Paste), p(P::SelectAll)}),
      submenu("Window", std::string(kWindowMenuId), {p(P::Minimize), p(P::Maximize), p(P::CloseWindow)}),
      submenu("Help", std::string(kHelpMenuId), {Item::make_predefined(P::About, std::nullopt, std::move(about))}),
  });
  return menu;
}

}  // namespace kestu::menu
