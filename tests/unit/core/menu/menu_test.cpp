// The menu model, the accelerator text, the item payloads and where menus are shown, without
// a display.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <thread>

#include "support/app_handle.hpp"
#include "kestu/manager/window.hpp"
#include "kestu/manager/window_builder.hpp"
#include "kestu/menu/accelerator.hpp"
#include "kestu/menu/build.hpp"
#include "kestu/plugins/menu/channels.hpp"
#include "kestu/menu/item.hpp"
#include "kestu/menu/payload.hpp"
#include "kestu/menu/predefined.hpp"
#include "kestu/manager/menu_slots.hpp"

namespace kestu::menu {
namespace {

struct AcceleratorCase {
  std::string_view text;
  std::uint8_t modifiers;
  std::string_view key;  // empty: the text is refused
  std::string_view error_prefix = {};
};

TEST(Accelerator, ParsesModifiersAndOneKey) {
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
      EXPECT_TRUE(parsed.error().starts_with(c.error_prefix)) << parsed.error();
    } else {
      ASSERT_TRUE(parsed) << parsed.error();
      EXPECT_EQ(parsed->modifiers, c.modifiers);
      EXPECT_EQ(parsed->key, c.key);
    }
  }
}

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
  ASSERT_TRUE(sub->append({inner}));

  ASSERT_TRUE(menu->append({a, b}));
  ASSERT_TRUE(menu->prepend({c}));
  EXPECT_EQ(ids_of(*menu), (std::vector<std::string>{"c", "a", "b"}));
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
  auto again = menu->remove(*a);
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().kind(), ErrorKind::Menu);
  EXPECT_FALSE(menu->remove(*inner)) << "remove takes direct children only";

  EXPECT_EQ(*menu->remove_at(1), sub);
  EXPECT_EQ(*menu->remove_at(9), nullptr);
  EXPECT_EQ(ids_of(*menu), (std::vector<std::string>{"c", "b", "d"}));
}

TEST(MenuModel, OnlyMenusAndSubmenusHaveChildren) {
  for (Kind kind : {Kind::MenuItem, Kind::Check, Kind::Icon, Kind::Predefined}) {
    auto item = Item::make(kind);
    auto child = Item::make(Kind::MenuItem);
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
  EXPECT_FALSE(inner->append({outer}));
  EXPECT_FALSE(outer->append({outer}));
  EXPECT_FALSE(outer->append({Item::make(Kind::Menu)}));
}

// Submenus built one reference at a time, each holding the one before, down to a leaf: the
// chain of objects the payload limit cannot see. Answers the outermost object and how many
// were made before one was refused (with its error).
struct Chain {
  std::shared_ptr<Item> top;
  std::size_t objects = 0;
  std::optional<Error> refusal;
};
Chain chain_by_reference(std::size_t wanted, std::shared_ptr<Item> start = Item::make(Kind::MenuItem, "leaf")) {
  Chain chain{std::move(start), 1, std::nullopt};
  while (chain.objects < wanted) {
    auto next = Item::make(Kind::Submenu);
    if (auto r = next->append({chain.top}); !r) {
      chain.refusal = r.error();
      break;
    }
    chain.top = std::move(next);
    ++chain.objects;
  }
  return chain;
}

// Fifty thousand levels used to overflow the stack, when the cycle check walked the chain and
// again when the chain was freed; now the 257th object is refused with the payload's text.
TEST(MenuLimits, ChainsBuiltByReferenceStopAtTheDepthLimit) {
  auto chain = chain_by_reference(50000);
  ASSERT_TRUE(chain.refusal);
  EXPECT_EQ(chain.objects, kMaxMenuDepth);
  EXPECT_EQ(chain.refusal->message(), kItemPayloadTooDeep);
  EXPECT_EQ(kMenuTooDeep, kItemPayloadTooDeep);
  chain.top.reset();  // freed without a stack frame per level
}

// The limits hold for every menu that holds the object being changed, through every path,
// and a removal gives the room back.
TEST(MenuLimits, EveryHolderOfTheTargetIsMeasured) {
  auto leaf = [] { return Item::make(Kind::MenuItem); };
  // A menu above a chain of 255: 256 objects, the most a chain may have.
  auto bottom = Item::make(Kind::Submenu, "bottom");
  auto chain = chain_by_reference(255, bottom);
  ASSERT_FALSE(chain.refusal);
  auto menu = Item::make(Kind::Menu);
  ASSERT_TRUE(menu->append({chain.top}));

  struct Case {
    const char* name;
    std::function<Result<>()> insert;
    std::optional<std::string_view> refusal;
  };
  auto other = Item::make(Kind::Menu);
  const Case cases[] = {
      {"a leaf under the bottom, seen from the menu above", [&] { return bottom->append({leaf()}); }, kMenuTooDeep},
      {"inserted at a position", [&] { return bottom->insert({leaf()}, 0); }, kMenuTooDeep},
      {"prepended", [&] { return bottom->prepend({leaf()}); }, kMenuTooDeep},
      {"a second, shallower holder changes nothing", [&] {
         (void)other->append({chain.top});
         return bottom->append({leaf()});
       }, kMenuTooDeep},
      {"a submenu under the menu, as deep as the chain", [&] {
         auto wrapper = Item::make(Kind::Submenu);
         if (auto r = wrapper->append({chain.top}); !r) return r;
         return menu->append({wrapper});
       }, kMenuTooDeep},
      {"beside the chain, one level is room enough", [&] { return menu->append({leaf()}); }, std::nullopt},
      {"once the menus let the chain go, its bottom takes a leaf", [&] {
         if (auto r = menu->remove(*chain.top); !r) return r;
         if (auto r = other->remove_at(0); !r) return Result<>(fail(std::move(r.error())));
         return bottom->append({leaf()});
       }, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = c.insert();
    if (c.refusal) {
      ASSERT_FALSE(r);
      EXPECT_EQ(r.error().message(), *c.refusal);
    } else {
      EXPECT_TRUE(r) << r.error().message();
    }
  }
  EXPECT_EQ(bottom->items()->size(), 1u) << "a refused insertion added nothing";
}

// Each place a shared object has is a widget, so a few submenus each holding the one before
// twice would unfold into millions; one outermost menu shows at most 10,000 objects.
TEST(MenuLimits, ItemsAreCountedInEveryPlaceTheyAppear) {
  struct Case {
    const char* name;
    std::function<Result<>()> grow;  // run until refused
    std::size_t accepted;            // how many runs succeed
  };
  // 9,999 leaves at once: the 10,000th fits, the next is one too many.
  auto flat = Item::make(Kind::Menu);
  std::vector<std::shared_ptr<Item>> leaves(kMaxMenuItems - 1);
  for (auto& leaf : leaves) leaf = Item::make(Kind::MenuItem);
  ASSERT_TRUE(flat->append(leaves));
  auto doubling = Item::make(Kind::Submenu);
  ASSERT_TRUE(doubling->append({Item::make(Kind::MenuItem)}));
  auto shared = Item::make(Kind::Submenu);
  auto holder_a = Item::make(Kind::Menu);
  auto holder_b = Item::make(Kind::Menu);
  ASSERT_TRUE(holder_a->append({shared}));
  ASSERT_TRUE(holder_b->append({shared, shared}));
  // Held twice by holder_b, each leaf of `shared` counts twice there: it shows 1 + 2 * (1 + n)
  // objects, itself counted, so n may reach 4,999.
  leaves.resize((kMaxMenuItems - 2) / 2 - 1);
  for (auto& leaf : leaves) leaf = Item::make(Kind::MenuItem);
  ASSERT_TRUE(shared->append(leaves));
  const Case cases[] = {
      {"a flat menu", [&] { return flat->append({Item::make(Kind::MenuItem)}); }, 1},
      // The k-th doubling shows 3 * 2^k - 1 objects (itself counted): 11 of them fit.
      {"a submenu holding the one before twice", [&] {
         auto next = Item::make(Kind::Submenu);
         if (auto r = next->append({doubling, doubling}); !r) return r;
         doubling = next;
         return Result<>{};
       }, 11},
      {"leaves in a submenu held twice", [&] { return shared->append({Item::make(Kind::MenuItem)}); }, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::size_t accepted = 0;
    Result<> r;
    // One run past the expected refusal at most: without the limit the doubling never ends.
    while ((r = c.grow()) && accepted <= c.accepted) ++accepted;
    EXPECT_EQ(accepted, c.accepted);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), kMenuTooLarge);
  }
}

// Freeing one holder of a shared object leaves the object, and what it holds, to the others.
TEST(MenuLimits, FreeingAHolderKeepsWhatOthersHold) {
  auto shared = Item::make(Kind::Submenu, "shared");
  auto deep = chain_by_reference(100);
  ASSERT_TRUE(shared->append({deep.top, Item::make(Kind::MenuItem, "beside")}));
  std::weak_ptr<Item> leaf_of_deep;
  {
    auto item = deep.top;
    while (item->is_container()) item = item->items()->front();
    leaf_of_deep = item;
  }
  deep.top.reset();
  auto keeper = Item::make(Kind::Menu);
  {
    auto freed = Item::make(Kind::Menu);
    ASSERT_TRUE(freed->append({shared}));
    ASSERT_TRUE(keeper->append({shared}));
  }
  shared.reset();
  auto kept = *keeper->items();
  ASSERT_EQ(kept.size(), 1u);
  ASSERT_EQ(kept[0]->items()->size(), 2u) << "the freed menu took the shared submenu's children";
  kept.clear();
  EXPECT_FALSE(leaf_of_deep.expired());
  keeper.reset();
  EXPECT_TRUE(leaf_of_deep.expired()) << "the last holder frees the whole chain";
}

// Holders of one submenu are made and freed on some threads while others change the submenu:
// every insertion walks up to the holders, some of them being freed at that moment.
TEST(MenuLimits, HoldersFreedWhileTheirSubmenuChanges) {
  auto shared = Item::make(Kind::Submenu);
  std::vector<std::thread> threads;
  for (int t = 0; t < 2; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 300; ++i) {
        auto holder = Item::make(Kind::Menu);
        auto between = Item::make(Kind::Submenu);
        ASSERT_TRUE(between->append({shared}));
        ASSERT_TRUE(holder->append({between, shared}));
      }
    });
    threads.emplace_back([&] {
      for (int i = 0; i < 300; ++i) {
        ASSERT_TRUE(shared->append({Item::make(Kind::MenuItem)}));
        ASSERT_TRUE(shared->remove_at(0));
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_TRUE(shared->items()->empty());
  // Only the holders made above ever held it, and they are gone: a chain of 255 fits under it.
  EXPECT_FALSE(chain_by_reference(255, shared).refusal);
}

TEST(MenuModel, GeneratedIdsAreUniqueAndGivenOnesKept) {
  auto a = Item::make(Kind::MenuItem);
  auto b = Item::make(Kind::MenuItem);
  EXPECT_FALSE(a->id().empty());
  EXPECT_NE(a->id(), b->id());
  EXPECT_EQ(Item::make(Kind::MenuItem, "mine")->id(), "mine");
  EXPECT_NE(Item::make_predefined(Predefined::Copy)->id(), Item::make_predefined(Predefined::Copy)->id());
}

TEST(MenuModel, PredefinedItemsHaveLabelsUnlessGivenText) {
  EXPECT_EQ(Item::make_predefined(Predefined::SelectAll)->text(), "Select All");
  EXPECT_EQ(Item::make_predefined(Predefined::Copy, "Duplicate")->text(), "Duplicate");
  AboutMetadata about;
  about.name = "Tovra";
  EXPECT_EQ(Item::make_predefined(Predefined::About, std::nullopt, about)->text(), "About Tovra");
  EXPECT_EQ(Item::make_predefined(Predefined::Copy)->accelerator(), (Accelerator{kControl, "C"}));
  for (std::string_view name : {"Separator", "Copy", "BringAllToFront", "About"})
    EXPECT_EQ(predefined_name(*predefined_from_name(name)), name);
  EXPECT_FALSE(predefined_from_name("copy"));
}

TEST(MenuModel, ChangesAreAnnounced) {
  int changes = 0;
  set_change_hook([&] { ++changes; });
  auto menu = Item::make(Kind::Menu);
  auto item = Item::make(Kind::Check);
  ASSERT_TRUE(menu->append({item}));
  item->set_text("x");
  item->set_checked(true);
  item->set_checked(true);  // no change
  ASSERT_TRUE(menu->remove_at(0));
  set_change_hook({});
  EXPECT_EQ(changes, 4);
}

// Which shape an item payload becomes, by the order the shapes are tried in.
TEST(ItemPayload, ShapesAreTriedInOrder) {
  struct Case {
    const char* json;
    int shape;  // index in ItemPayload::value; -1: refused
    Kind leaf_kind = Kind::MenuItem;
  };
  const Case cases[] = {
      {R"([7, "Check"])", 0},
      {R"({"item": "Copy", "text": "x", "checked": true})", 1},
      {R"({"item": {"About": null}})", 1},
      {R"({"text": "a", "checked": true, "items": []})", 2, Kind::Check},
      {R"({"text": "a", "items": [], "icon": "Add"})", 3},
      {R"({"text": "a", "icon": "Add"})", 2, Kind::Icon},
      {R"({"text": "a", "checked": "yes"})", 2, Kind::MenuItem},
      {R"({"text": "a", "handler": "__CHANNEL__:4"})", 2, Kind::MenuItem},
      {R"({"text": "a", "icon": "NoSuchIcon"})", 2, Kind::Icon},  // a string icon is also a path
      {R"({"text": 5})", -1},
      {R"({"item": "Nonsense"})", -1},
      {R"({"id": "x"})", -1},
      {R"([7])", -1},
      {R"("Copy")", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    auto decoded = ipc::decode<ItemPayload>(nlohmann::json::parse(c.json));
    if (c.shape < 0) {
      ASSERT_FALSE(decoded);
      EXPECT_EQ(decoded.error(), kItemPayloadMismatch);
      continue;
    }
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_EQ(static_cast<int>(decoded->value.index()), c.shape);
    if (const auto* leaf = std::get_if<LeafPayload>(&decoded->value)) {
      EXPECT_EQ(leaf->kind, c.leaf_kind);
    }
  }
}

// Submenus nested `levels` deep, each level an object and its "items".
std::string nested_submenus(std::size_t levels) {
  std::string text;
  for (std::size_t i = 0; i < levels; ++i) text += R"({"text": "", "items": [)";
  for (std::size_t i = 0; i < levels; ++i) text += "]}";
  return text;
}

// Decoding recurses once per level, so a deep payload must be refused before it is walked:
// twenty thousand levels (under half a megabyte) would otherwise overflow the stack.
TEST(ItemPayload, PayloadsNestedPastTheLimitAreRefused) {
  auto at_limit = ipc::decode<ItemPayload>(nlohmann::json::parse(nested_submenus(kMaxItemPayloadDepth / 2)));
  ASSERT_TRUE(at_limit) << at_limit.error();
  EXPECT_EQ(at_limit->value.index(), 3u);
  for (std::size_t levels : {kMaxItemPayloadDepth / 2 + 1, std::size_t{20000}}) {
    SCOPED_TRACE(levels);
    auto deep = ipc::decode<ItemPayload>(nlohmann::json::parse(nested_submenus(levels)));
    ASSERT_FALSE(deep);
    EXPECT_EQ(deep.error(), kItemPayloadTooDeep);
    auto options = ipc::decode<NewOptions>(nlohmann::json::parse("{\"items\": [" + nested_submenus(levels) + "]}"));
    ASSERT_FALSE(options);
    EXPECT_EQ(options.error(), kItemPayloadTooDeep);
  }
}

TEST(ItemPayload, BuildsNestedItemsAndReportsHandlers) {
  ResourceTable table;
  auto existing = Item::make(Kind::Check, "kept");
  const ResourceId rid = table.add(existing);
  std::vector<std::pair<std::string, std::uint32_t>> handlers;
  BuildContext context{table, [&](const std::shared_ptr<Item>& item, ipc::JavaScriptChannelId ch) {
                         handlers.emplace_back(item->id(), ch.id);
                       }};
  auto payloads = ipc::decode<std::vector<ItemPayload>>(nlohmann::json::parse(fmt::format(R"([
      [{}, "Check"],
      {{"id": "s", "text": "Sub", "items": [{{"id": "leaf", "text": "Leaf", "handler": "__CHANNEL__:9",
                                               "accelerator": "Ctrl+L"}}]}},
      {{"item": "Separator"}}
  ])", rid)));
  ASSERT_TRUE(payloads) << payloads.error();
  auto items = build_items(*payloads, context);
  ASSERT_TRUE(items) << items.error().message();
  ASSERT_EQ(items->size(), 3u);
  EXPECT_EQ((*items)[0], existing);
  auto leaf = *(*items)[1]->get("leaf");
  ASSERT_TRUE(leaf);
  EXPECT_EQ(leaf->accelerator(), (Accelerator{kControl, "L"}));
  EXPECT_EQ(handlers, (std::vector<std::pair<std::string, std::uint32_t>>{{"leaf", 9}}));
  EXPECT_EQ((*items)[2]->predefined(), Predefined::Separator);

  // The kind named must be the object's kind; a bad accelerator is the parser's message.
  auto wrong = ipc::decode<std::vector<ItemPayload>>(nlohmann::json::parse(fmt::format(R"([[{}, "MenuItem"]])", rid)));
  EXPECT_EQ(build_items(*wrong, context).error().message(), fmt::format("The resource id {} is invalid.", rid));
  auto bad = ipc::decode<std::vector<ItemPayload>>(nlohmann::json::parse(R"([{"text": "x", "accelerator": "A+B"}])"));
  EXPECT_TRUE(build_items(*bad, context).error().message().starts_with("Invalid accelerator format: "));
}

TEST(NewOptions, PredefinedWithoutItemIsRefused) {
  ResourceTable table;
  BuildContext context{table, {}};
  auto refused = build_new(Kind::Predefined, NewOptions{}, context);
  ASSERT_FALSE(refused);
  auto check = build_new(Kind::Check, *ipc::decode<NewOptions>(nlohmann::json::parse(R"({"text": "c", "checked": true})")), context);
  ASSERT_TRUE(check);
  EXPECT_TRUE((*check)->checked());
  auto icon = build_new(Kind::Icon, NewOptions{}, context);
  ASSERT_TRUE(icon);
  EXPECT_EQ(std::get<std::string>(*(*icon)->icon()), "User");
}

TEST(DefaultMenu, EditWindowHelpInOrder) {
  auto menu = default_menu("Tovra", "1.2.3");
  auto subs = *menu->items();
  ASSERT_EQ(subs.size(), 3u);
  std::vector<std::string> texts;
  for (const auto& s : subs) texts.push_back(s->text());
  EXPECT_EQ(texts, (std::vector<std::string>{"Edit", "Window", "Help"}));
  EXPECT_EQ(subs[1]->id(), kWindowMenuId);
  EXPECT_EQ(subs[2]->id(), kHelpMenuId);
  std::vector<Predefined> edit;
  auto edit_items = *subs[0]->items();
  for (const auto& item : edit_items) edit.push_back(item->predefined());
  using P = Predefined;
  EXPECT_EQ(edit, (std::vector<P>{P::Undo, P::Redo, P::Separator, P::Cut, P::Copy, P::Paste, P::SelectAll}));
  auto about = (*subs[2]->items())[0];
  EXPECT_EQ(about->about()->version, "1.2.3");
}

// Clicks are never handed to a channel whose page or item is gone.
TEST(MenuChannels, EntriesGoWithTheirItemOrPage) {
  MenuChannels channels;
  auto kept = Item::make(Kind::MenuItem, "kept");
  auto dropped = Item::make(Kind::MenuItem, "dropped");
  auto other_page = Item::make(Kind::MenuItem, "other");
  int ended = 0;
  auto channel = [&](std::uint32_t id) { return Channel(id, [](ipc::InvokeResponseBody) -> Result<> { return {}; }, [&] { ++ended; }); };
  // The web views there are, by label and id.
  std::map<std::string, runtime::WebviewId> webviews{{"main", 1}, {"second", 2}};
  auto alive = [&](const ChannelPage& page) {
    auto it = webviews.find(page.webview_label);
    return it != webviews.end() && it->second == page.webview_id;
  };
  channels.insert(kept, channel(1), {"main", 1}, alive);
  channels.insert(dropped, channel(2), {"main", 1}, alive);
  channels.insert(other_page, channel(3), {"second", 2}, alive);

  ASSERT_TRUE(channels.lookup("kept", alive));
  EXPECT_EQ(channels.lookup("kept", alive)->id(), 1u);
  dropped.reset();
  EXPECT_FALSE(channels.lookup("dropped", alive)) << "the item is gone";
  EXPECT_FALSE(channels.lookup("other", [](const ChannelPage& p) { return p.webview_label == "main"; })) << "the page is gone";
  EXPECT_EQ(channels.size(), 1u);
  EXPECT_EQ(ended, 2) << "dropped entries end their channels";

  // A page that starts loading again has none of the channels of the page before it.
  channels.insert(other_page, channel(4), {"second", 2}, alive);
  channels.drop_webview("main");
  EXPECT_FALSE(channels.lookup("kept", alive));
  EXPECT_TRUE(channels.lookup("other", alive));
  // A later entry for the same id replaces the earlier one.
  channels.insert(other_page, channel(5), {"second", 2}, alive);
  EXPECT_EQ(channels.lookup("other", alive)->id(), 5u);
}

// An entry's channel holds its web view, which holds the page's items: nothing but dropping
// the entry once the web view is gone lets any of them go. A web view that is closed, or
// replaced by a new one under its label, loses its entries when the next window goes or the
// next entry is made, without a click on its items.
TEST(MenuChannels, EntriesOfGoneWebViewsAreDroppedWithoutAClick) {
  struct Case {
    const char* name;
    std::map<std::string, runtime::WebviewId> after;  // the web views left
    bool by_insert;                                   // swept by the next insert, not by drop_gone
  };
  const Case cases[] = {
      {"window destroyed", {{"main", 1}}, false},
      {"label given to a new web view", {{"main", 1}, {"cycle", 3}}, false},
      {"web view closed, then a new entry made", {{"main", 1}}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::map<std::string, runtime::WebviewId> webviews{{"main", 1}, {"cycle", 2}};
    auto alive = [&](const ChannelPage& page) {
      auto it = webviews.find(page.webview_label);
      return it != webviews.end() && it->second == page.webview_id;
    };
    MenuChannels channels;
    bool cycle_ended = false;
    // What the closed page's web view holds: its item, kept by the page's resource table.
    auto table = std::make_shared<ResourceTable>();
    std::weak_ptr<Item> cycle_item;
    {
      auto item = Item::make(Kind::MenuItem, "cycle-item");
      cycle_item = item;
      table->add(item);
      // The channel holds the table, as a real one holds the web view.
      channels.insert(item, Channel(7, [table](ipc::InvokeResponseBody) -> Result<> { return {}; }, [&] { cycle_ended = true; }),
                      {"cycle", 2}, alive);
    }
    table.reset();
    auto main_item = Item::make(Kind::MenuItem, "main-item");
    channels.insert(main_item, Channel(8, [](ipc::InvokeResponseBody) -> Result<> { return {}; }), {"main", 1}, alive);

    webviews = c.after;
    if (c.by_insert) {
      auto later = Item::make(Kind::MenuItem, "later");
      channels.insert(later, Channel(9, [](ipc::InvokeResponseBody) -> Result<> { return {}; }), {"main", 1}, alive);
    } else {
      channels.drop_gone(alive);
    }
    EXPECT_TRUE(cycle_ended) << "the gone web view's channel is still held";
    EXPECT_TRUE(cycle_item.expired()) << "the gone page's item is still alive";
    EXPECT_TRUE(channels.lookup("main-item", alive)) << "the live page's entry went too";
    EXPECT_FALSE(channels.lookup("cycle-item", alive));
  }
}

// Pages change menus from command threads while the display side reads them.
TEST(MenuModel, ChangesFromSeveralThreads) {
  auto menu = Item::make(Kind::Menu);
  auto sub = Item::make(Kind::Submenu);
  ASSERT_TRUE(menu->append({sub}));
  std::atomic<int> announced{0};
  set_change_hook([&] { announced.fetch_add(1, std::memory_order_relaxed); });
  std::vector<std::thread> threads;
  for (int t = 0; t < 3; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i) {
        auto item = Item::make(Kind::Check);
        ASSERT_TRUE(sub->append({item}));
        item->set_checked(true);
        item->set_text(std::to_string(t));
        (void)sub->get(item->id());
      }
    });
  }
  threads.emplace_back([&] {
    for (int i = 0; i < 200; ++i) {
      auto items = sub->items();
      for (const auto& item : *items) (void)item->text();
      (void)menu->append({Item::make(Kind::MenuItem)});
    }
  });
  for (auto& th : threads) th.join();
  set_change_hook({});
  EXPECT_EQ(sub->items()->size(), 600u);
  EXPECT_EQ(menu->items()->size(), 201u);
  EXPECT_EQ(announced.load(), 3 * 200 * 3 + 200);
}


// Which menu each window shows as the application menu and the windows' own menus change.
TEST(MenuSlots, OwnMenusWinAndTheApplicationMenuFillsTheRest) {
  testing::TestApp app;
  auto window = [&](const std::string& label) {
    Window w(label, runtime::DesktopWindowDispatcher(0, app.runtime), app.handle);
    app.manager->windows.insert(w);
    return w;
  };
  const Window plain = window("plain");
  const Window own = window("own");
  auto first = Item::make(Kind::Menu, "first");
  auto second = Item::make(Kind::Menu, "second");
  auto mine = Item::make(Kind::Menu, "mine");
  auto later_own = Item::make(Kind::Menu, "later-own");

  EXPECT_EQ(app.handle.menu(), nullptr);
  ASSERT_EQ(own.set_menu(mine).value(), nullptr) << "a window without a menu answers none";
  ASSERT_EQ(app.handle.set_menu(first).value(), nullptr);
  EXPECT_EQ(app.handle.menu(), first);
  EXPECT_EQ(plain.menu(), first);
  EXPECT_TRUE(plain.has_app_wide_menu());
  EXPECT_EQ(own.menu(), mine) << "a window's own menu wins over the application menu";
  EXPECT_FALSE(own.has_app_wide_menu());

  // Windows created after the application menu was set show it; one built with its own keeps it.
  auto later = WindowBuilder(app.handle, "later").build();
  ASSERT_TRUE(later);
  EXPECT_EQ(later->menu(), first);
  EXPECT_TRUE(later->has_app_wide_menu());
  auto later_with_own = WindowBuilder(app.handle, "later-with-own").menu(later_own).build();
  ASSERT_TRUE(later_with_own);
  EXPECT_EQ(later_with_own->menu(), later_own);
  EXPECT_FALSE(later_with_own->has_app_wide_menu());

  ASSERT_EQ(app.handle.set_menu(second).value(), first) << "set_menu answers the previous application menu";
  EXPECT_EQ(plain.menu(), second);
  EXPECT_EQ(later->menu(), second);
  EXPECT_EQ(own.menu(), mine);
  EXPECT_EQ(later_with_own->menu(), later_own);

  // Setting a menu on a window that shows the application menu answers that menu and makes
  // the window's menu its own; the application menu stays.
  ASSERT_EQ(plain.set_menu(mine).value(), second);
  EXPECT_FALSE(plain.has_app_wide_menu());
  EXPECT_EQ(app.handle.menu(), second);
  ASSERT_EQ(plain.set_menu(first).value(), mine) << "Window::set_menu answers the window's previous menu";

  // Taking a window's own menu away falls back to the application menu; taking the
  // application menu away leaves no bar until the application menu changes.
  ASSERT_EQ(own.remove_menu().value(), mine);
  EXPECT_EQ(own.menu(), second);
  EXPECT_TRUE(own.has_app_wide_menu());
  ASSERT_EQ(own.remove_menu().value(), second);
  EXPECT_EQ(own.menu(), nullptr);
  EXPECT_EQ(own.remove_menu().value(), nullptr);
  ASSERT_EQ(app.handle.set_menu(first).value(), second);
  EXPECT_EQ(own.menu(), first);
  EXPECT_EQ(plain.menu(), first) << "plain's own menu";
  EXPECT_FALSE(plain.has_app_wide_menu());

  // Without an application menu, windows that showed it have none.
  ASSERT_EQ(app.handle.set_menu(nullptr).value(), first);
  EXPECT_EQ(own.menu(), nullptr);
  EXPECT_EQ(later->menu(), nullptr);
  EXPECT_EQ(plain.menu(), first);
  EXPECT_EQ(later_with_own->menu(), later_own);
}

}  // namespace
}  // namespace kestu::menu
