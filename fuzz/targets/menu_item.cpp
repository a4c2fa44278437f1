// layer: core. Menu item payloads as pages send them: the input is JSON text. The shape a
// payload becomes agrees with a reference that checks each shape's keys in the documented
// order, a refusal is the untagged text (or, for a payload nested too deeply, the depth
// text), the decoded fields are the ones sent, and building the items from a table that
// holds a menu and a plain item gives objects of the kinds, texts and children the payload
// names, or a documented error. The same value read as the options of `new` makes each kind
// of object with what the options name.
#include <algorithm>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "kestu/menu/build.hpp"
#include "kestu/menu/payload.hpp"
#include "target.hpp"

namespace menu_item_fuzz {

using kestu::fuzz::require;
using Json = nlohmann::json;
namespace menu = kestu::menu;
using menu::Kind;

// These ids follow the order in which Table adds its two objects, so they must stay consecutive.
constexpr kestu::ResourceId kMenuId = 3;
constexpr kestu::ResourceId kPlainId = 4;

// Single members go through the project's own decoder, so the reference is independent only in how
// it picks and combines shapes.
template <class T>
bool fits(const Json& v) {
  return kestu::ipc::decode<T>(v).has_value();
}

// How a shape's member may be written: absent or null for an optional one, and of its type.
enum class Need { Optional, Required };
struct Member {
  const char* key;
  Need need;
  bool (*fits)(const Json&);
};

// Declared ahead because it and reference_shape call each other: the items of a submenu are
// payloads themselves.
bool item_list(const Json& v);

// Keys outside the list are ignored, so a payload can fit several shapes and the caller's order
// decides between them. A required member that is null still goes to its type check.
bool shape_fits(const Json& v, std::initializer_list<Member> members) {
  if (!v.is_object()) return false;
  for (const auto& m : members) {
    if (!v.contains(m.key)) {
      if (m.need == Need::Required) return false;
      continue;
    }
    if (m.need == Need::Optional && v[m.key].is_null()) continue;
    if (!m.fits(v[m.key])) return false;
  }
  return true;
}

using Channel = kestu::ipc::JavaScriptChannelId;
const Member kHandler{"handler", Need::Optional, fits<Channel>};
const Member kId{"id", Need::Optional, fits<std::string>};
const Member kText{"text", Need::Required, fits<std::string>};
const Member kEnabled{"enabled", Need::Optional, fits<bool>};
const Member kAccelerator{"accelerator", Need::Optional, fits<std::string>};

// The index in ItemPayload::value and, for a leaf, its kind; -1 for no shape.
struct Shape {
  // These numbers must follow the order of alternatives in the payload's variant: 0 existing item,
  // 1 predefined, 2 leaf, 3 submenu. The three leaf shapes share 2 and are told apart by kind.
  int index;
  Kind leaf = Kind::MenuItem;
};

// The first fit wins, so a payload with valid "text", "checked" and "icon" is a check item. A
// member of the wrong type only rules out the shapes that name it: {"text":"A","checked":"x"}
// fails as a check item and ends as a plain one.
Shape reference_shape(const Json& v) {
  if (v.is_array() && v.size() == 2 && fits<kestu::ResourceId>(v[0]) && fits<Kind>(v[1])) return {0};
  if (shape_fits(v, {{"item", Need::Required, fits<menu::PredefinedArg>}, {"text", Need::Optional, fits<std::string>}}))
    return {1};
  if (shape_fits(v, {kHandler, kId, kText, {"checked", Need::Required, fits<bool>}, kEnabled, kAccelerator}))
    return {2, Kind::Check};
  if (shape_fits(v, {kId, kText, kEnabled, {"items", Need::Required, item_list}, {"icon", Need::Optional, fits<menu::IconArg>}}))
    return {3};
  if (shape_fits(v, {kHandler, kId, kText, {"icon", Need::Required, fits<menu::IconArg>}, kEnabled, kAccelerator}))
    return {2, Kind::Icon};
  // This shape must come last: it requires only "text", so placed earlier it would also take
  // check, icon and submenu payloads.
  if (shape_fits(v, {kHandler, kId, kText, kEnabled, kAccelerator})) return {2, Kind::MenuItem};
  return {-1};
}

// One item without a shape spoils the whole list, and its owner is then tried against the later
// leaf shapes. An empty list fits.
bool item_list(const Json& v) {
  if (!v.is_array()) return false;
  for (const auto& e : v)
    if (reference_shape(e).index < 0) return false;
  return true;
}

// How deeply arrays and objects nest ("[]" is one level).
std::size_t depth(const Json& v) {
  // Strings, numbers, booleans and null count as 0, so {"items":[{"text":"A"}]} has depth 3: the
  // inner object, the array and the outer object.
  if (!v.is_structured()) return 0;
  std::size_t deepest = 0;
  for (const auto& child : v) deepest = std::max(deepest, depth(child));
  return deepest + 1;
}

// Treats null like an absent key, as shape_fits does for optional members. The get throws on a
// wrong type, so call this only once the shape is known to fit.
template <class T>
std::optional<T> member(const Json& v, const char* key) {
  if (!v.contains(key) || v[key].is_null()) return std::nullopt;
  return v[key].get<T>();
}

// Checks one decoded payload against its JSON and answers how many handlers building it
// reports.
std::size_t check_decoded(const Json& v, const menu::ItemPayload& payload) {
  const Shape shape = reference_shape(v);
  require(static_cast<int>(payload.value.index()) == shape.index, "the payload has the first shape that fits");
  std::size_t handlers = 0;
  if (const auto* leaf = std::get_if<menu::LeafPayload>(&payload.value)) {
    require(leaf->kind == shape.leaf, "a leaf has the kind of the first leaf shape that fits");
    require(leaf->text == v["text"].get<std::string>() && leaf->id == member<std::string>(v, "id") &&
                leaf->enabled == member<bool>(v, "enabled") && leaf->accelerator == member<std::string>(v, "accelerator"),
            "a leaf keeps the text, id, enabled and accelerator sent");
    // The kind is tested first because "checked" may be absent or of another type on other leaves,
    // and a const JSON object must not be indexed by a missing key.
    require(leaf->checked == (leaf->kind == Kind::Check && v["checked"].get<bool>()), "only a check item is checked");
    require(leaf->icon.has_value() == (leaf->kind == Kind::Icon), "only an icon item has an icon");
    // Only leaves add to the count; a "handler" key on a submenu is not one of its members and is
    // ignored.
    handlers += leaf->handler.has_value();
  } else if (const auto* sub = std::get_if<menu::SubmenuPayload>(&payload.value)) {
    require(sub->text == v["text"].get<std::string>() && sub->id == member<std::string>(v, "id") &&
                sub->items.size() == v["items"].size(),
            "a submenu keeps its text, id and number of items");
    // The size comparison just above is what makes index i valid on both sides.
    for (std::size_t i = 0; i < sub->items.size(); ++i) handlers += check_decoded(v["items"][i], sub->items[i]);
  } else if (const auto* existing = std::get_if<menu::ExistingItemArg>(&payload.value)) {
    require(existing->rid == v[0].get<kestu::ResourceId>() && menu::kind_name(existing->kind) == v[1].get<std::string>(),
            "an existing item keeps its id and kind");
  }
  return handlers;
}

// Checks what building made; an error is one of the documented ones.
void check_built(const menu::ItemPayload& payload, const kestu::Result<std::shared_ptr<menu::Item>>& built,
                 const std::shared_ptr<menu::Item>& menu_object, const std::shared_ptr<menu::Item>& plain) {
  // A failed build ends the check here, for a nested item as well as for the outermost one.
  if (!built) {
    const std::string why = built.error().message();
    require(why.starts_with("Invalid accelerator format: ") || why.starts_with("Found empty token while parsing accelerator: ") ||
                why.starts_with("The resource id ") || why == "menu error: a menu cannot be added to another menu" || why == menu::kMenuTooLarge ||
                why.starts_with("expected RGBA image data, found "),
            "building fails only with a documented error");
    return;
  }
  const auto& item = *built;
  if (const auto* existing = std::get_if<menu::ExistingItemArg>(&payload.value)) {
    // Id, kind and object identity must all agree, so id 3 asked for as any kind but Menu has to
    // fail in building rather than return the menu.
    const bool the_menu = existing->rid == kMenuId && existing->kind == Kind::Menu && item == menu_object;
    const bool the_plain = existing->rid == kPlainId && existing->kind == Kind::MenuItem && item == plain;
    require(the_menu || the_plain, "an existing item is the table's object of that id and kind");
  } else if (const auto* leaf = std::get_if<menu::LeafPayload>(&payload.value)) {
    require(item->kind() == leaf->kind && item->text() == leaf->text && item->enabled() == leaf->enabled.value_or(true) &&
                item->checked() == leaf->checked,
            "a leaf is built with its kind, text, enabled and checked state");
    // Without an id in the payload, the one the item ends up with is left unchecked.
    if (leaf->id) require(item->id() == *leaf->id, "a leaf keeps the id given");
    if (leaf->accelerator) {
      // The text is parsed a second time here; since the item was built, that parse has to succeed
      // too.
      auto parsed = menu::parse_accelerator(*leaf->accelerator);
      require(parsed && item->accelerator() == *parsed, "a leaf has the accelerator its text names");
    }
  } else if (const auto* sub = std::get_if<menu::SubmenuPayload>(&payload.value)) {
    auto children = item->items();
    require(item->kind() == Kind::Submenu && item->text() == sub->text && children && children->size() == sub->items.size(),
            "a submenu is built with its text and every item");
    // Children must stand in the payload's order, because each is compared with the item at the
    // same index.
    for (std::size_t i = 0; i < sub->items.size(); ++i) check_built(sub->items[i], (*children)[i], menu_object, plain);
  } else {
    require(item->kind() == Kind::Predefined, "a predefined payload builds a predefined item");
  }
}

struct Table {
  // The generator hands out 3, then 4; the lambda is mutable because it counts in its own captured
  // copy.
  kestu::ResourceTable table{[next = kMenuId]() mutable { return next++; }};
  std::shared_ptr<menu::Item> menu_object = menu::Item::make(Kind::Menu);
  std::shared_ptr<menu::Item> plain = menu::Item::make(Kind::MenuItem, "plain");
  // Both items are initialised before this body runs, and adding the menu first is what gives it
  // kMenuId.
  Table() { require(table.add(menu_object) == kMenuId && table.add(plain) == kPlainId, "the table is set up"); }
};

void check_item_payload(const Json& value, const Table& t) {
  auto decoded = kestu::ipc::decode<menu::ItemPayload>(value);
  // Depth is settled before any shape, so a payload that is too deep must get the depth text even
  // when it would fit no shape either.
  if (depth(value) > menu::kMaxItemPayloadDepth) {
    require(!decoded && decoded.error() == menu::kItemPayloadTooDeep, "a payload nested too deeply is refused as such");
    return;
  }
  if (!decoded) {
    require(decoded.error() == menu::kItemPayloadMismatch, "a payload of no shape gets the untagged text");
    require(reference_shape(value).index < 0, "a payload is refused only when no shape fits");
    return;
  }
  // Counted from the decoded payload, to be held against the number of callbacks that building
  // makes.
  const std::size_t handlers = check_decoded(value, *decoded);
  std::size_t reported = 0;
  menu::BuildContext context{t.table, [&](const std::shared_ptr<menu::Item>&, Channel) { ++reported; }};
  auto built = menu::build_item(*decoded, context);
  check_built(*decoded, built, t.menu_object, t.plain);
  // The counts are compared only after a successful build; a failed one is held to no number.
  if (built) require(reported == handlers, "every handler in the payload is reported once");
}

// The options of `new`: every member optional, each of its type; the object made has the kind
// asked for and what the options name.
void check_new_options(const Json& value, const Table& t) {
  auto options = kestu::ipc::decode<menu::NewOptions>(value);
  // Unlike in an item payload, "text" may be missing here, and "handler" is not among the members
  // checked.
  const bool fits_options =
      shape_fits(value, {kId, {"text", Need::Optional, fits<std::string>}, kEnabled, {"checked", Need::Optional, fits<bool>},
                         kAccelerator, {"item", Need::Optional, fits<menu::PredefinedArg>},
                         {"icon", Need::Optional, fits<menu::IconArg>}, {"items", Need::Optional, item_list}});
  // Depth is measured for each item, not for the whole value: the options object and its list add
  // two levels, so an item exactly at the limit is still accepted.
  const bool too_deep = value.is_object() && value.contains("items") && value["items"].is_array() &&
                        std::ranges::any_of(value["items"], [](const Json& e) { return depth(e) > menu::kMaxItemPayloadDepth; });
  if (too_deep) {
    require(!options && options.error() == menu::kItemPayloadTooDeep, "options with too deep an item are refused as such");
    return;
  }
  require(options.has_value() == fits_options, "options decode exactly when every member has its type");
  if (!options) return;
  menu::BuildContext context{t.table, {}};
  // One set of options is tried on all six kinds, so each kind also meets members meant for the
  // others.
  for (const Kind kind : {Kind::Menu, Kind::Submenu, Kind::MenuItem, Kind::Check, Kind::Icon, Kind::Predefined}) {
    auto made = menu::build_new(kind, *options, context);
    // This is the one case where a missing option must be an error; the other kinds have defaults
    // for what is left out.
    if (kind == Kind::Predefined && !options->item) {
      require(!made && made.error().message() == "a predefined menu item needs `item` in its options",
              "a predefined item without `item` is refused with its text");
      continue;
    }
    if (!made) {
      const std::string why = made.error().message();
      require(why.starts_with("Invalid accelerator format: ") || why.starts_with("Found empty token while parsing accelerator: ") ||
                  why.starts_with("The resource id ") || why == "menu error: a menu cannot be added to another menu" || why == menu::kMenuTooLarge ||
                  why.starts_with("expected RGBA image data, found "),
              "`new` fails only with a documented error");
      continue;
    }
    const auto& item = *made;
    require(item->kind() == kind, "`new` makes the kind asked for");
    // Predefined items are exempt from the id check, and from the text and enabled check below,
    // which leaves out menus as well.
    if (kind != Kind::Predefined && options->id) require(item->id() == *options->id, "`new` keeps the id given");
    if (kind != Kind::Predefined && kind != Kind::Menu)
      require(item->text() == options->text.value_or("") && item->enabled() == options->enabled.value_or(true),
              "`new` sets the text and enabled state given");
    if (kind == Kind::Check) require(item->checked() == options->checked.value_or(false), "a new check item is checked as asked");
    // Only the default icon is compared; an icon given in the options is not checked against the
    // result.
    if (kind == Kind::Icon && !options->icon)
      require(item->icon() == menu::Icon(std::string("User")), "a new icon item without an icon shows User");
    if (kind == Kind::Menu || kind == Kind::Submenu) {
      auto children = item->items();
      // Missing "items" counts as an empty list, but the object must still have a list of
      // children.
      require(children && children->size() == (options->items ? options->items->size() : 0U),
              "a new menu or submenu holds the items given");
    }
  }
}

}  // namespace menu_item_fuzz

KESTU_FUZZ_TARGET(menu_item) {
  using namespace menu_item_fuzz;
  std::string_view text = kestu::fuzz::text(data);
  // With no NUL in the input, find gives npos and the whole text is kept.
  text = text.substr(0, text.find('\0'));
  // The false argument makes bad JSON come back as a discarded value instead of an exception.
  const Json value = Json::parse(text, nullptr, false);
  if (value.is_discarded()) return;
  // Both checks share this table through a const reference, so the ids 3 and 4 name the same
  // objects in each.
  const Table table;
  check_item_payload(value, table);
  check_new_options(value, table);
}
