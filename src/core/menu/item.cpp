/*
 * Implements the shared menu tree and its change notice. Each Item guards its text, flags,
 * accelerator, icon and children with its own mutex, while kind and id are const and the
 * predefined data is set before the object is handed out, so those are read without locking.
 * Changes follow one pattern: check, alter under the lock, release it, then call announce_change.
 * The release must come first, because the hook may read the very item that has just changed.
 */
#include "core/menu/item.hpp"

#include <algorithm>
#include <array>
#include <atomic>

#include <fmt/format.h>

#include "core/menu/predefined.hpp"

namespace kestu::menu {

namespace {

// Indexed by the numeric value of Kind, so the order must match the enum. These names are also
// what kind_from_name accepts and what resource_name returns.
constexpr std::array<std::string_view, 6> kKindNames{"Menu", "Submenu", "MenuItem", "Check", "Icon", "Predefined"};

std::mutex& hook_mutex() {
  static std::mutex m;
  return m;
}
// Function-local statics are built on first use, so a hook can be set or announced even during
// static initialisation. Access goes through hook_mutex.
std::function<void()>& hook_slot() {
  static std::function<void()> hook;
  return hook;
}

void announce_change() {
  std::function<void()> hook;
  {
    std::lock_guard lock(hook_mutex());
    // The hook is copied and then called outside the lock, so it may itself call set_change_hook
    // without deadlocking. A hook replaced at that moment can still run once more from the copy.
    hook = hook_slot();
  }
  if (hook) hook();
}

std::string fresh_id() {
  static std::atomic<std::uint64_t> next{1};
  // Relaxed order is enough, since only the uniqueness of the number matters. The first id is
  // __kestu_menu_item_1.
  return fmt::format("__kestu_menu_item_{}", next.fetch_add(1, std::memory_order_relaxed));
}

// True when `needle` is `root` or anywhere below it. Each object's lock is held only while
// its children are copied, so no two locks are ever held together.
bool reaches(const Item& root, const Item* needle) {
  if (&root == needle) return true;
  auto children = root.items();
  // items() fails on kinds that hold no children, which ends the descent at a leaf.
  if (!children) return false;
  return std::ranges::any_of(*children, [&](const auto& child) { return reaches(*child, needle); });
}

}  // namespace

std::string_view kind_name(Kind kind) { return kKindNames[static_cast<std::size_t>(kind)]; }

std::optional<Kind> kind_from_name(std::string_view name) {
  // The match is exact and case-sensitive; "Check" gives index 3, which is Kind::Check.
  for (std::size_t i = 0; i < kKindNames.size(); ++i)
    if (kKindNames[i] == name) return static_cast<Kind>(i);
  return std::nullopt;
}

Error unexpected_kind() { return Error::other("unexpected menu item kind"); }

void set_change_hook(std::function<void()> hook) {
  std::lock_guard lock(hook_mutex());
  hook_slot() = std::move(hook);
}

std::shared_ptr<Item> Item::make(Kind kind, std::optional<std::string> id) {
  return std::make_shared<Item>(kind, id ? std::move(*id) : fresh_id());
}

std::shared_ptr<Item> Item::make_predefined(Predefined which, std::optional<std::string> text,
                                            std::optional<AboutMetadata> about) {
  // The fields are written directly, without lock or announcement, because nobody else can hold
  // the new object yet.
  auto item = make(Kind::Predefined);
  item->predefined_ = which;
  // The label may be made from `about`, so this has to run before `about` is moved into the item
  // below.
  item->text_ = text ? std::move(*text) : predefined_label(which, about);
  item->accelerator_ = predefined_accelerator(which);
  item->about_ = std::move(about);
  return item;
}

std::string Item::text() const {
  std::lock_guard lock(mutex_);
  return text_;
}
bool Item::enabled() const {
  std::lock_guard lock(mutex_);
  return enabled_;
}
bool Item::checked() const {
  std::lock_guard lock(mutex_);
  return checked_;
}
std::optional<Accelerator> Item::accelerator() const {
  std::lock_guard lock(mutex_);
  return accelerator_;
}
std::optional<Icon> Item::icon() const {
  std::lock_guard lock(mutex_);
  return icon_;
}

void Item::set_text(std::string text) {
  {
    std::lock_guard lock(mutex_);
    text_ = std::move(text);
  }
  announce_change();
}
void Item::set_enabled(bool enabled) {
  {
    std::lock_guard lock(mutex_);
    enabled_ = enabled;
  }
  announce_change();
}
void Item::set_checked(bool checked) {
  {
    std::lock_guard lock(mutex_);
    // Setting the same state again is silent, so the hook is not run for it. The other setters
    // announce even when the value is equal.
    if (checked_ == checked) return;
    checked_ = checked;
  }
  announce_change();
}
void Item::set_accelerator(std::optional<Accelerator> accelerator) {
  {
    std::lock_guard lock(mutex_);
    accelerator_ = std::move(accelerator);
  }
  announce_change();
}
void Item::set_icon(std::optional<Icon> icon) {
  {
    std::lock_guard lock(mutex_);
    icon_ = std::move(icon);
  }
  announce_change();
}

// The shared path of append, prepend and insert. Every item is checked before the first is added,
// so a refused list leaves the children as they were.
Result<> Item::insert_unchecked(const std::vector<std::shared_ptr<Item>>& items, std::size_t position) {
  if (!is_container()) return fail(unexpected_kind());
  for (const auto& item : items) {
    if (!item) return fail(ErrorKind::Menu, "no menu item given");
    // A menu that showed itself would have no end.
    if (item->kind() == Kind::Menu) return fail(ErrorKind::Menu, "a menu cannot be added to another menu");
    // If A holds B, adding A to B finds B below A and is refused. Adding a submenu to itself is
    // caught by the first comparison in `reaches`.
    if (reaches(*item, this)) return fail(ErrorKind::Menu, "a submenu cannot be added inside itself");
  }
  {
    std::lock_guard lock(mutex_);
    // Positions past the end are clamped: append passes the largest size_t, which becomes 3 in a
    // container of three children.
    position = std::min(position, children_.size());
    children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(position), items.begin(), items.end());
  }
  announce_change();
  return {};
}

Result<> Item::append(const std::vector<std::shared_ptr<Item>>& items) {
  return insert_unchecked(items, static_cast<std::size_t>(-1));
}
Result<> Item::prepend(const std::vector<std::shared_ptr<Item>>& items) { return insert_unchecked(items, 0); }
Result<> Item::insert(const std::vector<std::shared_ptr<Item>>& items, std::size_t position) {
  return insert_unchecked(items, position);
}

Result<> Item::remove(const Item& item) {
  if (!is_container()) return fail(unexpected_kind());
  {
    std::lock_guard lock(mutex_);
    // Children are compared by address, not by id, and only the first match is taken out.
    const auto it = std::ranges::find_if(children_, [&](const auto& child) { return child.get() == &item; });
    if (it == children_.end()) return fail(ErrorKind::Menu, "This menu item is not a child of this `Menu` or `Submenu`");
    children_.erase(it);
  }
  announce_change();
  return {};
}

Result<std::shared_ptr<Item>> Item::remove_at(std::size_t position) {
  if (!is_container()) return fail(unexpected_kind());
  std::shared_ptr<Item> removed;
  {
    std::lock_guard lock(mutex_);
    // An out-of-range position is a success holding null, and nothing is announced since nothing
    // changed.
    if (position >= children_.size()) return nullptr;
    removed = children_[position];
    children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(position));
  }
  announce_change();
  return removed;
}

Result<std::vector<std::shared_ptr<Item>>> Item::items() const {
  if (!is_container()) return fail(unexpected_kind());
  std::lock_guard lock(mutex_);
  // Returns a copy of the list, so callers can walk it without the lock while other threads change
  // the container.
  return children_;
}

Result<std::shared_ptr<Item>> Item::get(std::string_view id) const {
  if (!is_container()) return fail(unexpected_kind());
  std::lock_guard lock(mutex_);
  // Reading a child's id takes no lock of the child, since ids are const. With equal ids the first
  // child wins.
  const auto it = std::ranges::find_if(children_, [&](const auto& child) { return child->id() == id; });
  return it == children_.end() ? nullptr : *it;
}

}  // namespace kestu::menu
