#pragma once
// The JSON shapes in which pages describe menu items. An item payload is untagged: the shapes
// are tried in a fixed order and the first that decodes wins.
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "kestu/image/js_image.hpp"
#include "kestu/ipc/channel_id.hpp"
#include "kestu/ipc/json_decode.hpp"
#include "kestu/menu/item.hpp"

namespace kestu::menu {

inline constexpr std::string_view kItemPayloadMismatch =
    "data did not match any variant of untagged enum MenuItemPayloadKind";
// How deeply arrays and objects may nest in one item payload (a submenu level is two: its
// object and its "items"); a deeper one is refused with the text below. No real menu comes near.
inline constexpr std::size_t kMaxItemPayloadDepth = ipc::kMaxJsonDepth;
inline constexpr std::string_view kItemPayloadTooDeep = kMenuTooDeep;

// A desktop icon name of the 56 known ones, or an image.
struct IconArg {
  std::variant<std::string, JsImage> value;
};

struct AboutArg {
  AboutMetadata text;  // everything but the icon
  std::optional<JsImage> icon;
};

struct PredefinedArg {
  Predefined which = Predefined::Separator;
  std::optional<AboutArg> about;
};

struct ExistingItemArg {
  ResourceId rid = 0;
  Kind kind = Kind::MenuItem;
};

struct ItemPayload;

struct PredefinedPayload {
  PredefinedArg item;
  std::optional<std::string> text;
};
// The fields of MenuItem, Check and Icon payloads; `checked` and `icon` only where they belong.
struct LeafPayload {
  Kind kind = Kind::MenuItem;
  std::optional<ipc::JavaScriptChannelId> handler;
  std::optional<std::string> id;
  std::string text;
  bool checked = false;
  std::optional<IconArg> icon;
  std::optional<bool> enabled;
  std::optional<std::string> accelerator;
};
struct SubmenuPayload {
  std::optional<std::string> id;
  std::string text;
  std::optional<bool> enabled;
  std::vector<ItemPayload> items;
  std::optional<IconArg> icon;
};

struct ItemPayload {
  std::variant<ExistingItemArg, PredefinedPayload, LeafPayload, SubmenuPayload> value;
};

// The `options` of `new`.
struct NewOptions {
  std::optional<std::string> id;
  std::optional<std::string> text;
  std::optional<bool> enabled;
  std::optional<bool> checked;
  std::optional<std::string> accelerator;
  std::optional<PredefinedArg> item;
  std::optional<IconArg> icon;
  std::optional<std::vector<ItemPayload>> items;
};

// Let the menu commands declare these payloads as arguments.
[[nodiscard]] ipc::Decoded<Kind> decode_json(const nlohmann::json& value, ipc::DecodeTag<Kind>);
[[nodiscard]] ipc::Decoded<IconArg> decode_json(const nlohmann::json& value, ipc::DecodeTag<IconArg>);
[[nodiscard]] ipc::Decoded<PredefinedArg> decode_json(const nlohmann::json& value, ipc::DecodeTag<PredefinedArg>);
[[nodiscard]] ipc::Decoded<ItemPayload> decode_json(const nlohmann::json& value, ipc::DecodeTag<ItemPayload>);
[[nodiscard]] ipc::Decoded<NewOptions> decode_json(const nlohmann::json& value, ipc::DecodeTag<NewOptions>);
[[nodiscard]] ipc::Decoded<ExistingItemArg> decode_json(const nlohmann::json& value, ipc::DecodeTag<ExistingItemArg>);

}  // namespace kestu::menu
