#include "kestu/menu/item.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <unordered_map>
#include <unordered_set>

#include <fmt/format.h>

#include "kestu/menu/predefined.hpp"

namespace kestu::menu {

namespace {

constexpr std::array<std::string_view, 6> kKindNames{"Menu", "Submenu", "MenuItem", "Check", "Icon", "Predefined"};

std::mutex& hook_mutex() {
  static std::mutex m;
  return m;
}
std::function<void()>& hook_slot() {
  static std::function<void()> hook;
  return hook;
}

void announce_change() {
  std::function<void()> hook;
  {
    std::lock_guard lock(hook_mutex());
    hook = hook_slot();
  }
  if (hook) hook();
}

std::string fresh_id() {
  static std::atomic<std::uint64_t> next{1};
  return fmt::format("__kestu_menu_item_{}", next.fetch_add(1, std::memory_order_relaxed));
}

// Every change to which object holds which is made behind this lock, so a check of the whole
// graph and the change it allows cannot be split by another change. Never destroyed: objects
// may still be freed while the program's statics are.
std::mutex& tree_mutex() {
  static auto* m = new std::mutex;
  return *m;
}

static_assert(kMaxMenuDepth == 256 && kMaxMenuItems == 10000, "the refusal texts name the limits");

// Counts of objects, the outermost menu among them, stop growing past what the limit allows.
constexpr std::size_t saturated(std::size_t n) { return std::min(n, kMaxMenuItems + 2); }

}  // namespace

// Walks of the graph, all without recursion and all with the tree lock held: no holder
// changes under them, so they follow raw pointers and take no object's own lock.
struct TreeWalk {
  // True when `needle` is `root` or anywhere below it.
  static bool reaches(const Item& root, const Item* needle) {
    std::vector<const Item*> pending{&root};
    std::unordered_set<const Item*> seen;
    while (!pending.empty()) {
      const Item* item = pending.back();
      pending.pop_back();
      if (item == needle) return true;
      if (!seen.insert(item).second) continue;
      for (const auto& child : item->children_) pending.push_back(child.get());
    }
    return false;
  }

  // The longest chain of objects from `root` down to a leaf, and how many objects there are
  // from `root` down, `root` and every shared one counted in each of its places (saturating
  // past the limit).
  struct Extent {
    std::size_t depth = 0;
    std::size_t items = 0;
  };
  using Extents = std::unordered_map<const Item*, Extent>;
  // Fills `known` for `root` and everything below it not known yet.
  static Extent extent(const Item& root, Extents& known) {
    struct Frame {
      const Item* item;
      std::size_t next = 0;
    };
    std::vector<Frame> stack;
    if (!known.contains(&root)) stack.push_back({&root});
    while (!stack.empty()) {
      Frame& top = stack.back();
      if (top.next < top.item->children_.size()) {
        const Item* child = top.item->children_[top.next++].get();
        if (!known.contains(child)) stack.push_back({child});
        continue;
      }
      Extent e{1, 1};
      for (const auto& child : top.item->children_) {
        const Extent& c = known.at(child.get());
        e.depth = std::max(e.depth, c.depth + 1);
        e.items = saturated(e.items + c.items);
      }
      known.emplace(top.item, e);
      stack.pop_back();
    }
    return known.at(&root);
  }

  // The longest chain of objects from an outermost holder down to `item`, both counted; every
  // outermost holder (`item` itself when nothing holds it) is added to `roots`.
  static std::size_t height_above(const Item& item, std::vector<const Item*>& roots) {
    std::unordered_map<const Item*, std::size_t> above;
    struct Frame {
      const Item* item;
      std::size_t next = 0;
    };
    std::vector<Frame> stack{{&item}};
    while (!stack.empty()) {
      Frame& top = stack.back();
      if (top.next < top.item->parents_.size()) {
        const Item* parent = top.item->parents_[top.next++];
        if (!above.contains(parent)) stack.push_back({parent});
        continue;
      }
      std::size_t h = 1;
      for (const Item* parent : top.item->parents_) h = std::max(h, above.at(parent) + 1);
      if (top.item->parents_.empty()) roots.push_back(top.item);
      above.emplace(top.item, h);
      stack.pop_back();
    }
    return above.at(&item);
  }

  // Whether `target` may take `items`: no cycle, and within both limits for every outermost
  // menu that holds `target`.
  static Result<> check_insert(const Item& target, const std::vector<std::shared_ptr<Item>>& items) {
    Extents known;
    std::size_t deepest = 0;
    std::size_t added = 0;
    for (const auto& item : items) {
      // A menu that showed itself would have no end.
      if (reaches(*item, &target)) return fail(ErrorKind::Menu, "a submenu cannot be added inside itself");
      const Extent e = extent(*item, known);
      deepest = std::max(deepest, e.depth);
      added = saturated(added + e.items);
    }
    std::vector<const Item*> roots;
    if (height_above(target, roots) + deepest > kMaxMenuDepth) return fail(Error::other(std::string(kMenuTooDeep)));
    // What every outermost holder would show: `target` counts as if it had the items already.
    // Nothing above `target` is below it, so no extent known yet is one that changes.
    Extent grown = extent(target, known);
    grown.items = saturated(grown.items + added);
    known.insert_or_assign(&target, grown);
    for (const Item* root : roots)
      if (extent(*root, known).items > kMaxMenuItems + 1) return fail(Error::other(std::string(kMenuTooLarge)));
    return {};
  }

  static void unlink(Item& child, const Item* parent) {
    auto& parents = child.parents_;
    if (auto it = std::ranges::find(parents, parent); it != parents.end()) {
      *it = parents.back();
      parents.pop_back();
    }
  }

  // Moves the children of `item` into `out`, which frees them outside the tree lock.
  static void release_children(Item& item, std::vector<std::shared_ptr<Item>>& out) {
    std::lock_guard lock(item.mutex_);
    for (auto& child : item.children_) {
      unlink(*child, &item);
      out.push_back(std::move(child));
    }
    item.children_.clear();
  }
};

std::string_view kind_name(Kind kind) { return kKindNames[static_cast<std::size_t>(kind)]; }

std::optional<Kind> kind_from_name(std::string_view name) {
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
  auto item = make(Kind::Predefined);
  item->predefined_ = which;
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

Item::~Item() {
  // A chain freed by its last holder would otherwise free each level from inside the
  // destructor of the level above. Instead every object this one held alone is emptied here,
  // its children taken over, so each destructor that runs finds nothing left to free.
  std::vector<std::shared_ptr<Item>> doomed;
  {
    std::lock_guard tree(tree_mutex());
    TreeWalk::release_children(*this, doomed);
  }
  while (!doomed.empty()) {
    std::shared_ptr<Item> next = std::move(doomed.back());
    doomed.pop_back();
    // Held nowhere else (no weak reference is ever made strong again), so nothing can take
    // it between this test and its end.
    if (next.use_count() == 1) {
      std::lock_guard tree(tree_mutex());
      TreeWalk::release_children(*next, doomed);
    }
  }
}

Result<> Item::insert_unchecked(const std::vector<std::shared_ptr<Item>>& items, std::size_t position) {
  if (!is_container()) return fail(unexpected_kind());
  for (const auto& item : items) {
    if (!item) return fail(ErrorKind::Menu, "no menu item given");
    if (item->kind() == Kind::Menu) return fail(ErrorKind::Menu, "a menu cannot be added to another menu");
  }
  {
    std::lock_guard tree(tree_mutex());
    if (auto allowed = TreeWalk::check_insert(*this, items); !allowed) return allowed;
    for (const auto& item : items) item->parents_.push_back(this);
    std::lock_guard lock(mutex_);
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
  // Freed only once the locks are let go: freeing takes the tree lock.
  std::shared_ptr<Item> removed;
  {
    std::lock_guard tree(tree_mutex());
    std::lock_guard lock(mutex_);
    const auto it = std::ranges::find_if(children_, [&](const auto& child) { return child.get() == &item; });
    if (it == children_.end()) return fail(ErrorKind::Menu, "This menu item is not a child of this `Menu` or `Submenu`");
    removed = std::move(*it);
    children_.erase(it);
    TreeWalk::unlink(*removed, this);
  }
  announce_change();
  return {};
}

Result<std::shared_ptr<Item>> Item::remove_at(std::size_t position) {
  if (!is_container()) return fail(unexpected_kind());
  std::shared_ptr<Item> removed;
  {
    std::lock_guard tree(tree_mutex());
    std::lock_guard lock(mutex_);
    if (position >= children_.size()) return nullptr;
    removed = std::move(children_[position]);
    children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(position));
    TreeWalk::unlink(*removed, this);
  }
  announce_change();
  return removed;
}

Result<std::vector<std::shared_ptr<Item>>> Item::items() const {
  if (!is_container()) return fail(unexpected_kind());
  std::lock_guard lock(mutex_);
  return children_;
}

Result<std::shared_ptr<Item>> Item::get(std::string_view id) const {
  if (!is_container()) return fail(unexpected_kind());
  std::lock_guard lock(mutex_);
  const auto it = std::ranges::find_if(children_, [&](const auto& child) { return child->id() == id; });
  return it == children_.end() ? nullptr : *it;
}

}  // namespace kestu::menu
