#include <cerrno>
#include <cstring>
#include <deque>

#include <fmt/format.h>

#include <gtest/gtest.h>

#include "kestu/resources/resource_table.hpp"
#include "kestu/util/os_random.hpp"

namespace kestu {
namespace {

// Records its closing in a shared log, under its name.
class Probe : public Resource {
 public:
  Probe(std::string name, std::vector<std::string>* log) : name_(std::move(name)), log_(log) {}
  [[nodiscard]] std::string_view resource_name() const override { return "Probe"; }
  void close() override { log_->push_back(name_); }

 private:
  std::string name_;
  std::vector<std::string>* log_;
};

class Other : public Resource {
 public:
  [[nodiscard]] std::string_view resource_name() const override { return "Other"; }
};

ResourceIdSource scripted(std::deque<ResourceId> ids) {
  return [ids = std::move(ids)]() mutable {
    const ResourceId next = ids.front();
    ids.pop_front();
    return next;
  };
}

TEST(ResourceTable, CollidingIdsAreDrawnAgain) {
  std::vector<std::string> log;
  ResourceTable table(scripted({7, 7, 7, 9, 9, 7, 9, 11}));
  auto first = std::make_shared<Probe>("first", &log);
  EXPECT_EQ(table.add(first), 7u);
  EXPECT_EQ(table.add(std::make_shared<Probe>("second", &log)), 9u);
  EXPECT_EQ(table.add(std::make_shared<Probe>("third", &log)), 11u);
  // Nothing was replaced.
  EXPECT_EQ(*table.get<Probe>(7), first);
  EXPECT_EQ(table.size(), 3u);
  EXPECT_TRUE(log.empty());
}

// What the operating system's random source hands out, forced through its seam.
std::deque<std::uint32_t> os_values;
int os_draws = 0;
ssize_t forced_getrandom(void* buffer, std::size_t length, unsigned) {
  ++os_draws;
  if (os_values.empty() || length != sizeof(std::uint32_t)) {
    ADD_FAILURE() << "an unexpected draw of " << length << " bytes";
    errno = EIO;
    return -1;
  }
  std::memcpy(buffer, &os_values.front(), sizeof(std::uint32_t));
  os_values.pop_front();
  return sizeof(std::uint32_t);
}

TEST(ResourceTable, DefaultIdsAreDrawnFromTheOsAndRedrawnOnCollision) {
  os_values = {0x01020304, 0x01020304, 0x01020304, 0xfffffffe};
  os_draws = 0;
  const auto previous = util::detail::replace_getrandom(&forced_getrandom);
  ResourceTable table;
  const ResourceId first = table.add(std::make_shared<Other>());
  const ResourceId second = table.add(std::make_shared<Other>());
  util::detail::replace_getrandom(previous);
  EXPECT_EQ(first, 0x01020304u);
  EXPECT_EQ(second, 0xfffffffeu);
  EXPECT_EQ(os_draws, 4);
  EXPECT_TRUE(table.contains(first) && table.contains(second));
  EXPECT_EQ(table.size(), 2u);
}

TEST(ResourceTable, TypedGetAndTake) {
  std::vector<std::string> log;
  ResourceTable table(scripted({1, 2}));
  table.add(std::make_shared<Probe>("p", &log));
  table.add(std::make_shared<Other>());

  EXPECT_TRUE(table.get<Probe>(1));
  EXPECT_TRUE(table.get<Resource>(2));
  for (ResourceId rid : {2u, 3u}) {
    auto wrong = table.get<Probe>(rid);
    ASSERT_FALSE(wrong);
    EXPECT_EQ(wrong.error().message(), fmt::format("The resource id {} is invalid.", rid));
  }

  EXPECT_FALSE(table.take<Other>(1));  // wrong type: stays
  auto taken = table.take<Probe>(1);
  ASSERT_TRUE(taken);
  EXPECT_FALSE(table.contains(1));
  EXPECT_TRUE(log.empty());  // taking does not close
}

TEST(ResourceTable, CloseRunsTheCloseStepOnce) {
  std::vector<std::string> log;
  ResourceTable table(scripted({5}));
  table.add(std::make_shared<Probe>("p", &log));
  ASSERT_TRUE(table.close(5));
  EXPECT_EQ(log, std::vector<std::string>{"p"});
  auto again = table.close(5);
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().message(), "The resource id 5 is invalid.");
  EXPECT_EQ(log.size(), 1u);
}

TEST(ResourceTable, ClearClosesEverything) {
  std::vector<std::string> log;
  ResourceTable table(scripted({30, 10, 20}));
  for (const char* name : {"c", "a", "b"}) table.add(std::make_shared<Probe>(name, &log));
  table.clear();
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(table.size(), 0u);
}

TEST(ResourceTable, CloseAcrossTablesInOrder) {
  std::vector<std::string> log;
  ResourceTable webview(scripted({1, 2}));
  ResourceTable window(scripted({1, 3}));
  ResourceTable app(scripted({1, 4}));
  webview.add(std::make_shared<Probe>("webview:1", &log));
  window.add(std::make_shared<Probe>("window:1", &log));
  app.add(std::make_shared<Probe>("app:1", &log));
  window.add(std::make_shared<Probe>("window:3", &log));
  app.add(std::make_shared<Probe>("app:4", &log));

  // Each close takes the first table that holds the id.
  for (ResourceId rid : {1u, 1u, 1u, 3u, 4u}) EXPECT_TRUE(close_resource(webview, window, app, rid)) << rid;
  EXPECT_EQ(log, (std::vector<std::string>{"webview:1", "window:1", "app:1", "window:3", "app:4"}));

  auto none = close_resource(webview, window, app, 1);
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().message(), "The resource id 1 is invalid.");
}

}  // namespace
}  // namespace kestu
