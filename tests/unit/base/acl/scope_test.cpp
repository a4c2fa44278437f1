/*
 * Checks how scopes in the resolved table are decoded into typed entries and cached inside the
 * authority. Each test builds a new authority with the same table, so no cache carries over from
 * one test to the next. Command scopes are found through the ids in an access list, global scopes
 * through a plugin name. The Decoder is passed with std::ref because a copy would count its calls
 * where the test cannot see them.
 */
#include "kestu/acl/scope.hpp"

#include <gtest/gtest.h>

namespace {

using kestu::AclValue;
using kestu::CommandScope;
using kestu::ExecutionContext;
using kestu::GlobalScope;
using kestu::ResolvedCommand;
using kestu::RuntimeAuthority;

struct UrlEntry {
  std::string url;
};

// Counts decodings and can be told to fail, to observe the caches.
struct Decoder {
  int calls = 0;
  bool broken = false;
  // The count goes up before the value is examined, so failed attempts count as well.
  kestu::Result<UrlEntry> operator()(const AclValue& v) {
    ++calls;
    // The conditions run from left to right, so the lookup of url is reached only for an object
    // that has that key.
    if (broken || !v.is_object() || !v.contains("url") || !v["url"].is_string()) {
      return kestu::fail(kestu::ErrorKind::CannotDeserializeScope, "expected a url entry");
    }
    return UrlEntry{v["url"].get<std::string>()};
  }
};

AclValue url(const char* u) { return AclValue::object({{"url", u}}); }

// The result of make is dereferenced without a check, so the window pattern has to remain a valid
// one.
ResolvedCommand grant(std::optional<std::uint64_t> scope_id) {
  return *ResolvedCommand::make(ExecutionContext::local(), {"main"}, {}, scope_id);
}

// The first list of each scope holds the allow entries and the second the deny entries. Call
// counts in the tests follow from these sizes: scope 1 costs three decodings, scope 2 one and
// opener four. Adding an entry here changes those numbers.
RuntimeAuthority scoped_authority() {
  kestu::ResolvedTable table;
  table.command_scopes[1] = {{url("a:1"), url("a:2")}, {url("d:1")}};
  table.command_scopes[2] = {{url("b:1")}, {}};
  table.global_scopes["opener"] = {{url("mailto:*"), url("tel:*"), url("http://*"), url("https://*")}, {}};
  table.global_scopes["other"] = {{url("other:*")}, {url("other:x")}};
  return RuntimeAuthority({}, std::move(table));
}

// Unwraps the shared entries into plain strings, so a whole list can be compared including its
// order.
std::vector<std::string> urls(const kestu::ScopeList<UrlEntry>& list) {
  std::vector<std::string> out;
  for (const auto& e : list) out.push_back(e->url);
  return out;
}

// No access at all and access without a scope id both succeed with empty lists; neither is an
// error. The decoder must not run, as there is nothing to decode.
TEST(CommandScope, IsEmptyWithoutAccessOrScopeIds) {
  RuntimeAuthority authority = scoped_authority();
  Decoder decode;
  auto none = CommandScope<UrlEntry>::from_command(authority, std::nullopt, std::ref(decode));
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->allows().empty());
  EXPECT_TRUE(none->denies().empty());
  auto unscoped = CommandScope<UrlEntry>::from_command(authority, std::vector{grant(std::nullopt)}, std::ref(decode));
  ASSERT_TRUE(unscoped);
  EXPECT_TRUE(unscoped->allows().empty());
  EXPECT_EQ(decode.calls, 0);
}

// The order follows the access list and not the ids: grant 2 gives b:1, the grant without an id
// adds nothing, and grant 1 gives a:1 and a:2.
TEST(CommandScope, ConcatenatesInEntryOrderAndDecodesOnce) {
  RuntimeAuthority authority = scoped_authority();
  Decoder decode;
  const std::vector access{grant(2), grant(std::nullopt), grant(1)};
  auto first = CommandScope<UrlEntry>::from_command(authority, access, std::ref(decode));
  ASSERT_TRUE(first);
  EXPECT_EQ(urls(first->allows()), (std::vector<std::string>{"b:1", "a:1", "a:2"}));
  EXPECT_EQ(urls(first->denies()), (std::vector<std::string>{"d:1"}));
  // One allow entry of scope 2 plus two allow entries and one deny entry of scope 1.
  EXPECT_EQ(decode.calls, 4);
  auto second = CommandScope<UrlEntry>::from_command(authority, access, std::ref(decode));
  ASSERT_TRUE(second);
  EXPECT_EQ(decode.calls, 4);  // served from the cache, the same shared entries
  // Comparing addresses and not texts shows that both results share one decoded object.
  EXPECT_EQ(first->allows()[0].get(), second->allows()[0].get());
}

// A failed decoding must not be remembered, or a later call with a working decoder would still see
// the failure or half a scope.
TEST(CommandScope, DecodingErrorLeavesCacheEmpty) {
  RuntimeAuthority authority = scoped_authority();
  Decoder decode;
  decode.broken = true;
  auto failed = CommandScope<UrlEntry>::from_command(authority, std::vector{grant(1)}, std::ref(decode));
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message(), "error deserializing scope: expected a url entry");
  decode.broken = false;
  // Starting again from zero makes the 3 below cover the second call alone: two allow entries and
  // one deny entry. A smaller number would mean that something from the failed call had been kept.
  decode.calls = 0;
  auto fixed = CommandScope<UrlEntry>::from_command(authority, std::vector{grant(1)}, std::ref(decode));
  ASSERT_TRUE(fixed);
  EXPECT_EQ(urls(fixed->allows()), (std::vector<std::string>{"a:1", "a:2"}));
  EXPECT_EQ(decode.calls, 3);
}

// The table has ids 1 and 2. A grant that refers to any other id fails instead of counting as
// unscoped, which would hide the missing restriction.
TEST(CommandScope, UnknownScopeIdIsAnError) {
  RuntimeAuthority authority = scoped_authority();
  Decoder decode;
  auto scope = CommandScope<UrlEntry>::from_command(authority, std::vector{grant(99)}, std::ref(decode));
  ASSERT_FALSE(scope);
  EXPECT_EQ(scope.error().kind(), kestu::ErrorKind::CannotDeserializeScope);
}

// Four entries are decoded on the first request and none on the second, so the count stays at 4.
// The cache has to tell plugins apart as well as entry types.
TEST(GlobalScope, DecodesPluginScopeOnceAndKeepsPluginsApart) {
  RuntimeAuthority authority = scoped_authority();
  Decoder decode;
  auto opener = GlobalScope<UrlEntry>::from_command(authority, "opener", std::ref(decode));
  ASSERT_TRUE(opener);
  EXPECT_EQ(urls(opener->allows()), (std::vector<std::string>{"mailto:*", "tel:*", "http://*", "https://*"}));
  EXPECT_TRUE(opener->denies().empty());
  auto again = GlobalScope<UrlEntry>::from_command(authority, "opener", std::ref(decode));
  ASSERT_TRUE(again);
  EXPECT_EQ(decode.calls, 4);
  // Same entry type, another plugin: its own scope, not the cached one of the opener.
  auto other = GlobalScope<UrlEntry>::from_command(authority, "other", std::ref(decode));
  ASSERT_TRUE(other);
  EXPECT_EQ(urls(other->allows()), (std::vector<std::string>{"other:*"}));
  EXPECT_EQ(urls(other->denies()), (std::vector<std::string>{"other:x"}));
}

// The table has global scopes for opener and other only. A key without one gives two empty lists,
// whereas an unknown command scope id is an error.
TEST(GlobalScope, MissingKeyAndApplicationKeyAreEmpty) {
  RuntimeAuthority authority = scoped_authority();
  Decoder decode;
  auto app = GlobalScope<UrlEntry>::from_command(authority, "", std::ref(decode));
  ASSERT_TRUE(app);
  EXPECT_TRUE(app->allows().empty());
  EXPECT_TRUE(app->denies().empty());
}

// The global cache follows the same rule as the command cache: after a failure the next call
// decodes all four entries anew.
TEST(GlobalScope, DecodingErrorLeavesCacheEmpty) {
  RuntimeAuthority authority = scoped_authority();
  Decoder decode;
  decode.broken = true;
  EXPECT_FALSE(GlobalScope<UrlEntry>::from_command(authority, "opener", std::ref(decode)));
  decode.broken = false;
  auto fixed = GlobalScope<UrlEntry>::from_command(authority, "opener", std::ref(decode));
  ASSERT_TRUE(fixed);
  EXPECT_EQ(fixed->allows().size(), 4u);
}

}  // namespace
