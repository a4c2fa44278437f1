// The owning GLib handles: each reference taken is given back exactly once, a floating value
// is claimed rather than adopted, and a slot lent to a call drops what it held before.
#include "kestu/util/glib.hpp"

#include <gtest/gtest.h>

#include <utility>

namespace {

using kestu::util::GCharPtr;
using kestu::util::GErrorPtr;
using kestu::util::GObjectPtr;
using kestu::util::GVariantPtr;

// Whether the object has been finalised: the weak pointer is cleared when it is.
struct Watched {
  GObject* object = static_cast<GObject*>(g_object_new(G_TYPE_OBJECT, nullptr));
  gpointer alive = object;
  Watched() { g_object_add_weak_pointer(object, &alive); }
  ~Watched() {
    if (alive) g_object_remove_weak_pointer(object, &alive);
  }
  [[nodiscard]] unsigned refs() const { return G_OBJECT(alive)->ref_count; }
};

TEST(GObjectPtr, AdoptRefCopyAndMoveBalanceTheReferences) {
  Watched w;
  {
    auto owner = GObjectPtr<GObject>::adopt(w.object);
    EXPECT_EQ(w.refs(), 1u);
    {
      auto extra = GObjectPtr<GObject>::ref(w.object);
      auto copy = extra;
      EXPECT_EQ(w.refs(), 3u);
      auto moved = std::move(copy);
      EXPECT_EQ(w.refs(), 3u);
      EXPECT_FALSE(copy);  // NOLINT: the moved-from handle is empty
      copy = moved;
      EXPECT_EQ(w.refs(), 4u);
    }
    EXPECT_EQ(w.refs(), 1u);
    ASSERT_NE(w.alive, nullptr);
  }
  EXPECT_EQ(w.alive, nullptr);
}

TEST(GObjectPtr, ReleaseHandsTheReferenceBack) {
  Watched w;
  GObject* raw = nullptr;
  {
    auto owner = GObjectPtr<GObject>::adopt(w.object);
    raw = owner.release();
    EXPECT_FALSE(owner);
  }
  ASSERT_NE(w.alive, nullptr);
  g_object_unref(raw);
  EXPECT_EQ(w.alive, nullptr);
}

TEST(GVariantPtr, SinkClaimsAFloatingValueAndAdoptTakesAnOwnedOne) {
  auto floating = GVariantPtr::sink(g_variant_new_int32(7));
  ASSERT_TRUE(floating);
  EXPECT_FALSE(g_variant_is_floating(floating.get()));
  EXPECT_EQ(g_variant_get_int32(floating.get()), 7);

  // A value someone else holds: sink adds a reference of its own.
  GVariant* held = g_variant_ref_sink(g_variant_new_string("held"));
  {
    auto second = GVariantPtr::sink(held);
    auto copy = second;
    EXPECT_EQ(second.get(), held);
  }
  auto owner = GVariantPtr::adopt(held);  // the last reference, given back when owner goes
  EXPECT_STREQ(g_variant_get_string(owner.get(), nullptr), "held");
}

TEST(GErrorPtr, OutDropsTheLastErrorAndTheMessageReadsThrough) {
  GErrorPtr error;
  EXPECT_EQ(kestu::util::message_of(error, "none"), "none");
  g_set_error_literal(error.out(), G_FILE_ERROR, G_FILE_ERROR_NOENT, "first");
  EXPECT_EQ(kestu::util::message_of(error, "none"), "first");
  // A second call through out() starts from an empty slot, as GLib requires.
  GError** slot = error.out();
  EXPECT_EQ(*slot, nullptr);
  g_set_error_literal(slot, G_FILE_ERROR, G_FILE_ERROR_FAILED, "second");
  EXPECT_TRUE(g_error_matches(error.get(), G_FILE_ERROR, G_FILE_ERROR_FAILED));
  GErrorPtr moved = std::move(error);
  EXPECT_FALSE(error);  // NOLINT: the moved-from handle is empty
  EXPECT_STREQ(moved->message, "second");
}

TEST(GCharPtr, OwnsAStringGLibAllocated) {
  GCharPtr text(g_strdup_printf("%d-%s", 4, "two"));
  EXPECT_STREQ(text.get(), "4-two");
  text.reset(g_strdup("again"));
  EXPECT_STREQ(text.get(), "again");
  GCharPtr empty;
  EXPECT_FALSE(empty);
}

}  // namespace
