#pragma once
// The menu model: menus, submenus and items as plain objects, shared between the pages that
// hold them (as resources) and the places that show them (menu bars, context menus). Every
// object may be changed from any thread; each change is announced to the change hook, which
// the runtime uses to bring the widgets showing the model up to date.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "kestu/error.hpp"
#include "kestu/image/image.hpp"
#include "kestu/menu/accelerator.hpp"
#include "kestu/resources/resource_table.hpp"

namespace kestu::menu {

enum class Kind : std::uint8_t { Menu, Submenu, MenuItem, Check, Icon, Predefined };
// The kind's name as pages and resource tables know it ("Menu", "Submenu", "MenuItem", "Check", "Icon", "Predefined").
[[nodiscard]] std::string_view kind_name(Kind kind);
// The reverse; absent for any other text.
[[nodiscard]] std::optional<Kind> kind_from_name(std::string_view name);

enum class Predefined : std::uint8_t {
  Separator, Copy, Cut, Paste, SelectAll, Undo, Redo, Minimize, Maximize, Fullscreen, Hide, HideOthers,
  ShowAll, CloseWindow, Quit, Services, BringAllToFront, About,
};

struct AboutMetadata {
  std::optional<std::string> name, version, short_version;
  std::optional<std::vector<std::string>> authors;
  std::optional<std::string> comments, copyright, license, website, website_label, credits;
  std::shared_ptr<const Image> icon;
};

// A named icon of the desktop's theme, or pixels.
using Icon = std::variant<std::string, std::shared_ptr<const Image>>;

// The longest chain of objects, from a menu that holds nothing above it down to a leaf, both
// counted; the same bound the item payloads have, so that the same text refuses both.
inline constexpr std::size_t kMaxMenuDepth = 256;
inline constexpr std::string_view kMenuTooDeep = "invalid value: arrays and objects nested deeper than 256 levels";
// The most objects one outermost menu shows (itself not counted), counting an object once for
// every place it appears in: each place is a widget of its own.
inline constexpr std::size_t kMaxMenuItems = 10000;
inline constexpr std::string_view kMenuTooLarge = "invalid value: a menu holding more than 10000 items";

class Item final : public Resource {
 public:
  // Without an id the object gets a fresh one, unique in this process.
  static std::shared_ptr<Item> make(Kind kind, std::optional<std::string> id = std::nullopt);
  // A predefined item labelled `text`, or by its kind (and the about metadata) when none is given.
  static std::shared_ptr<Item> make_predefined(Predefined which, std::optional<std::string> text = std::nullopt,
                                               std::optional<AboutMetadata> about = std::nullopt);

  // Fixed at creation; menu events carry it.
  [[nodiscard]] const std::string& id() const { return id_; }
  [[nodiscard]] Kind kind() const { return kind_; }
  // Whether the object holds items (a menu or a submenu).
  [[nodiscard]] bool is_container() const { return kind_ == Kind::Menu || kind_ == Kind::Submenu; }
  // The kind's name, as resource tables report it.
  [[nodiscard]] std::string_view resource_name() const override { return kind_name(kind_); }

  // Each getter reads under the object's lock; each setter announces the change, so every bar showing it is redrawn.
  [[nodiscard]] std::string text() const;
  void set_text(std::string text);
  [[nodiscard]] bool enabled() const;
  void set_enabled(bool enabled);
  [[nodiscard]] bool checked() const;
  void set_checked(bool checked);
  [[nodiscard]] std::optional<Accelerator> accelerator() const;
  void set_accelerator(std::optional<Accelerator> accelerator);
  [[nodiscard]] std::optional<Icon> icon() const;
  void set_icon(std::optional<Icon> icon);
  // Meaningful for predefined items only.
  [[nodiscard]] Predefined predefined() const { return predefined_; }
  // What the About item shows; meaningful for predefined items only.
  [[nodiscard]] const std::optional<AboutMetadata>& about() const { return about_; }

  // Children of a menu or submenu; on another kind these fail with "unexpected menu item kind".
  Result<> append(const std::vector<std::shared_ptr<Item>>& items);
  // As append, at the start or at `position` (past the end appends).
  Result<> prepend(const std::vector<std::shared_ptr<Item>>& items);
  Result<> insert(const std::vector<std::shared_ptr<Item>>& items, std::size_t position);
  // Fails when `item` is not a direct child.
  Result<> remove(const Item& item);
  // Null when there is no child at that position.
  Result<std::shared_ptr<Item>> remove_at(std::size_t position);
  // A copy of the direct children, in order.
  [[nodiscard]] Result<std::vector<std::shared_ptr<Item>>> items() const;
  // Direct children only.
  [[nodiscard]] Result<std::shared_ptr<Item>> get(std::string_view id) const;

  // Public for make_shared only; use make() or make_predefined().
  Item(Kind kind, std::string id) : kind_(kind), id_(std::move(id)) {}
  Item(const Item&) = delete;
  Item& operator=(const Item&) = delete;
  // Frees a chain of any depth without recursing once per level.
  ~Item() override;

 private:
  Result<> insert_unchecked(const std::vector<std::shared_ptr<Item>>& items, std::size_t position);

  const Kind kind_;
  const std::string id_;
  Predefined predefined_ = Predefined::Separator;
  std::optional<AboutMetadata> about_;
  mutable std::mutex mutex_;
  std::string text_;
  bool enabled_ = true;
  bool checked_ = false;
  std::optional<Accelerator> accelerator_;
  std::optional<Icon> icon_;
  // Written with both the tree lock (item.cpp) and `mutex_` held, so either one reads it.
  std::vector<std::shared_ptr<Item>> children_;
  // The containers holding this object, once for every place it has in them; behind the tree
  // lock only. Each entry goes before its container is freed, so none dangles.
  std::vector<Item*> parents_;

  friend struct TreeWalk;
};

// The error of a container operation on an item that holds none: "unexpected menu item kind".
[[nodiscard]] Error unexpected_kind();

// Called after every change to any menu object, on the changing thread, with no lock held.
// One hook per process (the runtime's); setting it again replaces it.
void set_change_hook(std::function<void()> hook);

}  // namespace kestu::menu
