// The menu model, the accelerator text and the item payloads, without a display.
#include <gtest/gtest.h>

#include "core/menu/accelerator.hpp"
#include "core/menu/item.hpp"
#include "core/menu/predefined.hpp"

namespace kestu::menu {
namespace {

// Checks the parts of the menu code that need no display: turning accelerator text into modifiers
// and a key, and the tree of items with its ids, labels and change notices. The accelerator test
// runs a table of these cases. The model tests build items through Item::make, change the tree
// through its parent and compare the child ids in order. Operations return results, so a refusal
// is checked through its error, while a lookup that finds nothing succeeds with null.
struct AcceleratorCase {
  std::string_view text;
  std::uint8_t modifiers;
  std::string_view key;  // empty: the text is refused
  std::string_view error_prefix = {};
};

TEST(Accelerator, ParsesModifiersAndOneKey) {
  // Tokens are split at plus signs, trimmed and matched without regard to case, and the key comes
  // back in upper case: "ctrl+shift+k" gives kControl | kShift with "K". Here cmd alone means
  // kSuper, while CmdOrCtrl and its variants mean kControl.
  const AcceleratorCase cases[] = {
      {"K", 0, "K"},
      {"Shift + Alt + K", kShift | kAlt, "K"},
      {"ctrl+shift+k", kControl | kShift, "K"},
      {"CONTROL+F5", kControl, "F5"},
      {"Option+Delete", kAlt, "DELETE"},
      {"Super+A", kSuper, "A"},
      {"cmd+A", kSuper, "A"},
      {"Command+A", kSuper, "A"},
      {"CmdOrCtrl+Q", kControl, "Q"},
      {"CmdOrControl+Q", kControl, "Q"},
      {"CommandOrCtrl+Q", kControl, "Q"},
      {"commandorcontrol+q", kControl, "Q"},
      // A modifier name after the key is a second key.
      {"K+Shift", 0, "", "Invalid accelerator format: "},
      {"Ctrl+K+L", 0, "", "Invalid accelerator format: "},
      {"Ctrl+Shift", 0, "", "Invalid accelerator format: "},
      {"", 0, "", "Found empty token while parsing accelerator: "},
      {"Ctrl++K", 0, "", "Found empty token while parsing accelerator: "},
      {"Ctrl+ ", 0, "", "Found empty token while parsing accelerator: "},
      {"+K", 0, "", "Found empty token while parsing accelerator: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    auto parsed = parse_accelerator(c.text);
    if (c.key.empty()) {
      ASSERT_FALSE(parsed);
      // The prefix separates the two kinds of refusal: a blank between plus signs is an empty
      // token, whereas no key or two keys is a format error.
      EXPECT_TRUE(parsed.error().starts_with(c.error_prefix)) << parsed.error();
    } else {
      ASSERT_TRUE(parsed) << parsed.error();
      EXPECT_EQ(parsed->modifiers, c.modifiers);
      EXPECT_EQ(parsed->key, c.key);
    }
  }
}

// Usable on menus and submenus only, since other kinds return an error that is dereferenced
// unchecked here. The result stays in a local so that its list outlives the loop.
std::vector<std::string> ids_of(const Item& menu) {
  std::vector<std::string> out;
  auto items = menu.items();
  for (const auto& item : *items) out.push_back(item->id());
  return out;
}

TEST(MenuModel, ChildrenAreAddedRemovedAndFoundInPlace) {
  auto menu = Item::make(Kind::Menu, "root");
  auto a = Item::make(Kind::MenuItem, "a");
  auto b = Item::make(Kind::Check, "b");
  auto c = Item::make(Kind::MenuItem, "c");
  auto sub = Item::make(Kind::Submenu, "sub");
  auto inner = Item::make(Kind::MenuItem, "inner");
  // Nesting inner one level down lets the lookups below tell direct children from deeper ones.
  ASSERT_TRUE(sub->append({inner}));

  ASSERT_TRUE(menu->append({a, b}));
  ASSERT_TRUE(menu->prepend({c}));
  EXPECT_EQ(ids_of(*menu), (std::vector<std::string>{"c", "a", "b"}));
  // Position 1 counts from the front, so sub lands between c and a.
  ASSERT_TRUE(menu->insert({sub}, 1));
  EXPECT_EQ(ids_of(*menu), (std::vector<std::string>{"c", "sub", "a", "b"}));
  // A position past the end appends.
  auto d = Item::make(Kind::MenuItem, "d");
  ASSERT_TRUE(menu->insert({d}, 99));
  EXPECT_EQ(ids_of(*menu), (std::vector<std::string>{"c", "sub", "a", "b", "d"}));

  EXPECT_EQ(*menu->get("a"), a);
  EXPECT_EQ(*menu->get("inner"), nullptr) << "get looks at direct children only";
  EXPECT_EQ(*sub->get("inner"), inner);

  ASSERT_TRUE(menu->remove(*a));
  EXPECT_EQ(ids_of(*menu), (std::vector<std::string>{"c", "sub", "b", "d"}));
  // Removing the same item twice is an error rather than a silent success, unlike get, which
  // reports an unknown id as null.
  auto again = menu->remove(*a);
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().kind(), ErrorKind::Menu);
  EXPECT_FALSE(menu->remove(*inner)) << "remove takes direct children only";

  // The list is now c, sub, b, d, so index 1 is sub. Index 9 is past the end and yields null, not
  // an error.
  EXPECT_EQ(*menu->remove_at(1), sub);
  EXPECT_EQ(*menu->remove_at(9), nullptr);
  EXPECT_EQ(ids_of(*menu), (std::vector<std::string>{"c", "b", "d"}));
}

TEST(MenuModel, OnlyMenusAndSubmenusHaveChildren) {
  for (Kind kind : {Kind::MenuItem, Kind::Check, Kind::Icon, Kind::Predefined}) {
    auto item = Item::make(kind);
    auto child = Item::make(Kind::MenuItem);
    // The child was never added, yet remove also complains about the kind, so the wrong parent
    // kind is what gets reported, not the missing child.
    for (const auto& r : {item->append({child}), item->prepend({child}), item->insert({child}, 0), item->remove(*child)}) {
      ASSERT_FALSE(r);
      EXPECT_EQ(r.error().message(), "unexpected menu item kind");
    }
    EXPECT_EQ(item->items().error().message(), "unexpected menu item kind");
    EXPECT_EQ(item->get("x").error().message(), "unexpected menu item kind");
    EXPECT_EQ(item->remove_at(0).error().message(), "unexpected menu item kind");
  }
}

TEST(MenuModel, SubmenusCannotContainThemselves) {
  auto outer = Item::make(Kind::Submenu);
  auto inner = Item::make(Kind::Submenu);
  ASSERT_TRUE(outer->append({inner}));
  // outer already holds inner, so this would close a loop of two; the next line tries a loop of
  // one. The last refusal is about kind: a Menu cannot sit inside a submenu.
  EXPECT_FALSE(inner->append({outer}));
  EXPECT_FALSE(outer->append({outer}));
  EXPECT_FALSE(outer->append({Item::make(Kind::Menu)}));
}

TEST(MenuModel, GeneratedIdsAreUniqueAndGivenOnesKept) {
  auto a = Item::make(Kind::MenuItem);
  auto b = Item::make(Kind::MenuItem);
  EXPECT_FALSE(a->id().empty());
  EXPECT_NE(a->id(), b->id());
  EXPECT_EQ(Item::make(Kind::MenuItem, "mine")->id(), "mine");
  // Two items of the same predefined sort still get different ids, so the id does not follow from
  // the sort alone.
  EXPECT_NE(Item::make_predefined(Predefined::Copy)->id(), Item::make_predefined(Predefined::Copy)->id());
}

TEST(MenuModel, PredefinedItemsHaveLabelsUnlessGivenText) {
  EXPECT_EQ(Item::make_predefined(Predefined::SelectAll)->text(), "Select All");
  EXPECT_EQ(Item::make_predefined(Predefined::Copy, "Duplicate")->text(), "Duplicate");
  AboutMetadata about;
  about.name = "Tovra";
  EXPECT_EQ(Item::make_predefined(Predefined::About, std::nullopt, about)->text(), "About Tovra");
  EXPECT_EQ(Item::make_predefined(Predefined::Copy)->accelerator(), (Accelerator{kControl, "C"}));
  // Each name goes to its value and back unchanged. The lookup respects case, so "copy" is not
  // found.
  for (std::string_view name : {"Separator", "Copy", "BringAllToFront", "About"})
    EXPECT_EQ(predefined_name(*predefined_from_name(name)), name);
  EXPECT_FALSE(predefined_from_name("copy"));
}

TEST(MenuModel, ChangesAreAnnounced) {
  int changes = 0;
  // The hook belongs to no particular item and captures a local by reference, so it has to be
  // cleared before this test returns.
  set_change_hook([&] { ++changes; });
  auto menu = Item::make(Kind::Menu);
  auto item = Item::make(Kind::Check);
  ASSERT_TRUE(menu->append({item}));
  item->set_text("x");
  item->set_checked(true);
  item->set_checked(true);  // no change
  ASSERT_TRUE(menu->remove_at(0));
  set_change_hook({});
  // The four are the append, the new text, the first check and the removal. Making items and
  // repeating set_checked(true) add nothing.
  EXPECT_EQ(changes, 4);
}

}  // namespace
}  // namespace kestu::menu
