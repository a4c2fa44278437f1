/*
 * Turns the JSON a page sends into the typed payloads from which menu objects are built, or into
 * an error text. Each decode_json overload is an entry point chosen by its tag, and none keeps
 * state between calls. A menu item goes through a single depth check and then through a series of
 * trial shapes, where a submenu sends its children back through the same trials. Object shapes
 * collect their members through a small reader that remembers the first error, so its result must
 * be checked before the filled struct is used.
 */
#include "kestu/menu/payload.hpp"

#include <array>

#include <fmt/format.h>

#include "kestu/menu/predefined.hpp"

namespace kestu::menu {

namespace {

// Matched exactly, case included. The size has to equal the number of names: with a larger one the
// spare entries would be empty views, and an empty string from a page would count as a name.
constexpr std::array<std::string_view, 56> kNativeIcons{
    "Add", "Advanced", "Bluetooth", "Bookmarks", "Caution", "ColorPanel", "ColumnView", "Computer",
    "EnterFullScreen", "Everyone", "ExitFullScreen", "FlowView", "Folder", "FolderBurnable", "FolderSmart",
    "FollowLinkFreestanding", "FontPanel", "GoLeft", "GoRight", "Home", "IChatTheater", "IconView", "Info",
    "InvalidDataFreestanding", "LeftFacingTriangle", "ListView", "LockLocked", "LockUnlocked", "MenuMixedState",
    "MenuOnState", "MobileMe", "MultipleDocuments", "Network", "Path", "PreferencesGeneral", "QuickLook",
    "RefreshFreestanding", "Refresh", "Remove", "RevealFreestanding", "RightFacingTriangle", "Share", "Slideshow",
    "SmartBadge", "StatusAvailable", "StatusNone", "StatusPartiallyAvailable", "StatusUnavailable",
    "StopProgressFreestanding", "StopProgress", "TrashEmpty", "TrashFull", "User", "UserAccounts", "UserGroup",
    "UserGuest"};

using Object = nlohmann::json;

// A member that may be absent or null.
template <class T>
ipc::Decoded<std::optional<T>> optional_member(const Object& object, std::string_view key) {
  // Only absence and null give an empty result; a member that is present but does not decode is an
  // error and is not treated as absent.
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) return std::optional<T>{};
  auto value = ipc::decode<T>(*it);
  if (!value) return std::unexpected(std::move(value.error()));
  return std::optional<T>(std::move(*value));
}

// Null is not the same as missing here: it is handed to the decoder of T, which decides whether to
// accept it.
template <class T>
ipc::Decoded<T> required_member(const Object& object, std::string_view key) {
  const auto it = object.find(key);
  if (it == object.end()) return std::unexpected(fmt::format("missing field `{}`", key));
  return ipc::decode<T>(*it);
}

// Reads members into fields in order, keeping the first error.
class Fields {
 public:
  // Keeps a reference, so the JSON object must outlive the reader.
  explicit Fields(const Object& object) : object_(object) {}
  template <class T>
  Fields& optional(std::string_view key, std::optional<T>& out) {
    // After a failure the rest of a chain does nothing. If both "version" and "authors" are bad,
    // the error is the one for "version", and the fields from there on keep their initial values.
    if (error_) return *this;
    auto v = optional_member<T>(object_, key);
    if (!v) error_ = std::move(v.error());
    else out = std::move(*v);
    return *this;
  }
  template <class T>
  Fields& required(std::string_view key, T& out) {
    if (error_) return *this;
    auto v = required_member<T>(object_, key);
    if (!v) error_ = std::move(v.error());
    else out = std::move(*v);
    return *this;
  }
  [[nodiscard]] const std::optional<std::string>& error() const { return error_; }

 private:
  const Object& object_;
  std::optional<std::string> error_;
};

// Unknown members are ignored. The icon is kept beside the text fields because it is still an
// undecided argument here, not yet an image.
ipc::Decoded<AboutArg> decode_about(const nlohmann::json& value) {
  if (!value.is_object()) return std::unexpected(ipc::invalid_type(value, "struct AboutMetadata"));
  AboutArg out;
  auto& t = out.text;
  Fields f(value);
  f.optional("name", t.name).optional("version", t.version).optional("shortVersion", t.short_version);
  f.optional("authors", t.authors).optional("comments", t.comments).optional("copyright", t.copyright);
  f.optional("license", t.license).optional("website", t.website).optional("websiteLabel", t.website_label);
  f.optional("credits", t.credits).optional("icon", out.icon);
  if (f.error()) return std::unexpected(*f.error());
  return out;
}

// Gives every shape the same result type, so that decode_item can try them one after another.
template <class T>
ipc::Decoded<ItemPayload> as_payload(ipc::Decoded<T> decoded) {
  if (!decoded) return std::unexpected(std::move(decoded.error()));
  return ItemPayload{std::move(*decoded)};
}

ipc::Decoded<PredefinedPayload> decode_predefined_payload(const nlohmann::json& value) {
  if (!value.is_object()) return std::unexpected(std::string("not an object"));
  PredefinedPayload out;
  Fields f(value);
  f.required("item", out.item).optional("text", out.text);
  if (f.error()) return std::unexpected(*f.error());
  return out;
}

// One decoder serves three kinds, and the member each kind requires tells them apart:
// {"text":"a","checked":true} passes as Check, while {"text":"a"} fails as Check and as Icon and
// passes as MenuItem.
ipc::Decoded<LeafPayload> decode_leaf(const nlohmann::json& value, Kind kind) {
  if (!value.is_object()) return std::unexpected(std::string("not an object"));
  LeafPayload out;
  out.kind = kind;
  Fields f(value);
  f.optional("handler", out.handler).optional("id", out.id).required("text", out.text);
  if (kind == Kind::Check) f.required("checked", out.checked);
  if (kind == Kind::Icon) {
    // Read into a plain local so that the icon is required and null does not pass as absent. After
    // an error the value moved on is only a default one, and the check below discards it with the
    // rest of the struct.
    IconArg icon;
    f.required("icon", icon);
    out.icon = std::move(icon);
  }
  f.optional("enabled", out.enabled).optional("accelerator", out.accelerator);
  if (f.error()) return std::unexpected(*f.error());
  return out;
}

ipc::Decoded<ItemPayload> decode_item(const nlohmann::json& value);

// A submenu's items are decoded here rather than as a decodable vector, so that the depth of
// the whole payload is measured once, where decoding starts, and not again at every level.
ipc::Decoded<std::vector<ItemPayload>> decode_children(const nlohmann::json& object) {
  // An empty array is a valid list, but a missing or null `items` is not; this is what keeps a
  // plain item from being taken for a submenu.
  const auto it = object.find("items");
  if (it == object.end()) return std::unexpected(std::string("missing field `items`"));
  if (!it->is_array()) return std::unexpected(ipc::invalid_type(*it, "a sequence"));
  std::vector<ItemPayload> out;
  out.reserve(it->size());
  // The first child that fits no shape fails the whole list.
  for (const auto& element : *it) {
    auto item = decode_item(element);
    if (!item) return std::unexpected(std::move(item.error()));
    out.push_back(std::move(*item));
  }
  return out;
}

ipc::Decoded<SubmenuPayload> decode_submenu(const nlohmann::json& value) {
  if (!value.is_object()) return std::unexpected(std::string("not an object"));
  SubmenuPayload out;
  Fields f(value);
  // Checked before the children are decoded, so an object without usable text is turned down
  // without walking its subtree.
  f.optional("id", out.id).required("text", out.text).optional("enabled", out.enabled);
  if (f.error()) return std::unexpected(*f.error());
  auto items = decode_children(value);
  if (!items) return std::unexpected(std::move(items.error()));
  out.items = std::move(*items);
  f.optional("icon", out.icon);
  if (f.error()) return std::unexpected(*f.error());
  return out;
}

// The order of the shapes decides what a payload that fits several of them becomes.
ipc::Decoded<ItemPayload> decode_item(const nlohmann::json& value) {
  // Each trial starts again from the same value, and its error is dropped. Check comes before the
  // submenu, so {"text":"View","checked":true,"items":[]} becomes a Check leaf and its items are
  // ignored.
  if (auto r = as_payload(ipc::decode<ExistingItemArg>(value))) return r;
  if (auto r = as_payload(decode_predefined_payload(value))) return r;
  if (auto r = as_payload(decode_leaf(value, Kind::Check))) return r;
  if (auto r = as_payload(decode_submenu(value))) return r;
  if (auto r = as_payload(decode_leaf(value, Kind::Icon))) return r;
  if (auto r = as_payload(decode_leaf(value, Kind::MenuItem))) return r;
  // One text for all mismatches, since no single trial's error would say which shape was meant.
  return std::unexpected(std::string(kItemPayloadMismatch));
}

}  // namespace

ipc::Decoded<Kind> decode_json(const nlohmann::json& value, ipc::DecodeTag<Kind>) {
  if (!value.is_string()) return std::unexpected(ipc::invalid_type(value, "enum ItemKind"));
  if (auto kind = kind_from_name(value.get_ref<const std::string&>())) return *kind;
  return std::unexpected(fmt::format("unknown variant `{}`, expected one of `Menu`, `MenuItem`, `Predefined`, "
                                     "`Submenu`, `Check`, `Icon`",
                                     value.get_ref<const std::string&>()));
}

ipc::Decoded<IconArg> decode_json(const nlohmann::json& value, ipc::DecodeTag<IconArg>) {
  if (value.is_string()) {
    for (auto name : kNativeIcons)
      if (name == value.get_ref<const std::string&>()) return IconArg{std::string(name)};
  }
  // Also reached by a string that is not in the table, which may still decode as an image
  // argument.
  auto image = ipc::decode<JsImage>(value);
  if (!image) return std::unexpected(std::string("data did not match any variant of untagged enum Icon"));
  return IconArg{std::move(*image)};
}

ipc::Decoded<PredefinedArg> decode_json(const nlohmann::json& value, ipc::DecodeTag<PredefinedArg>) {
  if (value.is_string()) {
    const auto& name = value.get_ref<const std::string&>();
    auto which = predefined_from_name(name);
    // The bare string "About" is refused, because that item is accepted only in the object form
    // below.
    if (!which || *which == Predefined::About)
      return std::unexpected(fmt::format("unknown variant `{}` of enum PredefinedMenuItemKind", name));
    return PredefinedArg{*which, std::nullopt};
  }
  // Exactly one key: an object with "About" and anything else is refused.
  if (value.is_object() && value.size() == 1 && value.contains("About")) {
    const auto& about = value.at("About");
    // {"About":null} carries no metadata at all, while {"About":{}} carries metadata with every
    // field absent.
    if (about.is_null()) return PredefinedArg{Predefined::About, std::nullopt};
    auto decoded = decode_about(about);
    if (!decoded) return std::unexpected(std::move(decoded.error()));
    return PredefinedArg{Predefined::About, std::move(*decoded)};
  }
  return std::unexpected(ipc::invalid_type(value, "enum PredefinedMenuItemKind"));
}

// Accepts a pair of resource id and kind name, in that order. Only the form is checked here;
// whether the table holds such an object is left to the lookup when the item is built.
ipc::Decoded<ExistingItemArg> decode_json(const nlohmann::json& value, ipc::DecodeTag<ExistingItemArg>) {
  if (!value.is_array() || value.size() != 2) return std::unexpected(ipc::invalid_type(value, "a tuple of size 2"));
  auto rid = ipc::decode<ResourceId>(value[0]);
  if (!rid) return std::unexpected(std::move(rid.error()));
  auto kind = ipc::decode<Kind>(value[1]);
  if (!kind) return std::unexpected(std::move(kind.error()));
  return ExistingItemArg{*rid, *kind};
}

static_assert(kMaxItemPayloadDepth == 256, "the refusal text names the limit");

ipc::Decoded<ItemPayload> decode_json(const nlohmann::json& value, ipc::DecodeTag<ItemPayload>) {
  // Decoding, building and showing a submenu each recurse once per level, so a page could
  // otherwise run the thread out of stack with one deeply nested payload.
  if (ipc::nested_deeper_than(value, kMaxItemPayloadDepth)) return std::unexpected(std::string(kItemPayloadTooDeep));
  // decode_item has no depth check of its own, so a new caller must measure the payload first.
  return decode_item(value);
}

// The kind is not known here, so every member is optional and is decoded whatever is being made: a
// malformed "checked" fails the call even for a submenu.
ipc::Decoded<NewOptions> decode_json(const nlohmann::json& value, ipc::DecodeTag<NewOptions>) {
  if (!value.is_object()) return std::unexpected(ipc::invalid_type(value, "struct NewOptions"));
  NewOptions out;
  Fields f(value);
  f.optional("id", out.id).optional("text", out.text).optional("enabled", out.enabled);
  f.optional("checked", out.checked).optional("accelerator", out.accelerator).optional("item", out.item);
  f.optional("icon", out.icon).optional("items", out.items);
  if (f.error()) return std::unexpected(*f.error());
  return out;
}

}  // namespace kestu::menu
