/*
 * Exercises the route from JSON manifests and capabilities to the table that says which commands a
 * caller may use. The resolve tests parse their texts through two helpers, hand the manifests,
 * keyed by plugin name, and a list of capabilities to resolve, and then read the allowed, denied
 * and scope maps of the result. One test goes further and moves the table into a RuntimeAuthority
 * to ask it for access. Failing inputs are compared by their complete error message, so rewording
 * an error means changing the expectations here.
 */
#include "kestu/acl/resolve.hpp"

#include <gtest/gtest.h>

#include "kestu/acl/authority.hpp"
#include "kestu/acl/manifest_json.hpp"

namespace {

using kestu::CallerOrigin;

// A text that does not parse marks the test as failed and is skipped, so resolve still runs, but
// with that plugin unknown. If two texts name the same plugin, emplace keeps the first.
std::map<std::string, kestu::acl::Manifest> manifests(std::initializer_list<const char*> texts) {
  std::map<std::string, kestu::acl::Manifest> out;
  for (const char* t : texts) {
    auto m = kestu::acl::parse_manifest(t);
    EXPECT_TRUE(m) << m.error().message();
    if (m) out.emplace(m->plugin, std::move(m->manifest));
  }
  return out;
}

// Falls back to a default Capability after a parse failure so the caller can go on; the test has
// already failed by then.
kestu::acl::Capability capability(const char* text) {
  auto c = kestu::acl::parse_capability(text);
  EXPECT_TRUE(c) << c.error().message();
  return c ? *c : kestu::acl::Capability{};
}

// The default points at the default of another plugin, so core:default expands only when kWindow
// is loaded as well.
constexpr const char* kCore = R"({"plugin": "core", "default": ["core:window:default"]})";
// Declares commands but no permissions: allow-title and allow-close, used below, come from the
// parser. The default mixes a permission with a set, which gives the expansion two levels.
constexpr const char* kWindow = R"({"plugin": "core:window", "commands": ["title", "set_title", "close"],
  "sets": [{"identifier": "closing", "permissions": ["allow-close"]}],
  "default": ["allow-title", "closing"]})";
// allow-default-urls has a scope but no command, while allow-open-docs has both. That difference
// decides whether a scope lands in the global or the command map.
constexpr const char* kOpener = R"({"plugin": "opener", "commands": ["open_url"],
  "permissions": [
    {"identifier": "allow-default-urls", "scope": {"allow": [{"url": "https://*"}]}},
    {"identifier": "allow-open-docs", "commands": {"allow": ["open_url"]},
     "scope": {"allow": [{"url": "https://docs/*"}], "deny": [{"url": "https://docs/secret"}]}}],
  "default": ["allow-open-url", "allow-default-urls"]})";

// The underscore of set_title turns into a hyphen in the permission name, but the command inside
// the permission keeps its own spelling.
TEST(Manifest, GeneratesAllowAndDenyPermissionPerCommand) {
  auto m = manifests({kWindow});
  const auto& window = m.at("core:window");
  ASSERT_TRUE(window.permissions.contains("allow-set-title"));
  EXPECT_EQ(window.permissions.at("allow-set-title").commands.allow, std::vector<std::string>{"set_title"});
  EXPECT_EQ(window.permissions.at("deny-set-title").commands.deny, std::vector<std::string>{"set_title"});
  // The default still holds the name closing and not allow-close, because parsing leaves sets
  // unexpanded and resolve follows them later.
  ASSERT_TRUE(window.default_permission);
  EXPECT_EQ(window.default_permission->permissions, (std::vector<std::string>{"allow-title", "closing"}));
}

// core:default leads to core:window:default, which gives allow-title and closing, and closing
// gives allow-close. The result is title and close, with the core: prefix gone from the command
// keys. set_title is never granted and must not show up.
TEST(Resolve, ExpandsNestedSetsForLocalWindow) {
  auto table = kestu::acl::resolve(
      manifests({kCore, kWindow}),
      {capability(R"({"identifier": "main", "windows": ["main"], "permissions": ["core:default", "core:window:allow-title"]})")});
  ASSERT_TRUE(table) << table.error().message();
  std::vector<std::string> keys;
  for (const auto& [k, v] : table->allowed_commands) {
    keys.push_back(k);
    ASSERT_EQ(v.size(), 1u) << k;  // allow-title reached twice still gives one entry
    EXPECT_TRUE(v[0].context.is_local());
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"plugin:window|close", "plugin:window|title"}));
  EXPECT_TRUE(table->denied_commands.empty());
  EXPECT_FALSE(table->has_app_manifest);
}

// opener:default yields the generated allow-open-url, which has no scope, and allow-default-urls,
// whose scope becomes global for opener. allow-open-docs names a command, so its scope is stored
// under an id that the command entry refers to.
TEST(Resolve, RoutesScopesToCommandOrGlobalScope) {
  auto table = kestu::acl::resolve(
      manifests({kOpener}),
      {capability(R"({"identifier": "c", "windows": ["main"], "permissions": ["opener:default", "opener:allow-open-docs"]})")});
  ASSERT_TRUE(table) << table.error().message();
  ASSERT_EQ(table->global_scopes.size(), 1u);
  EXPECT_EQ(table->global_scopes.at("opener").allow, std::vector<kestu::AclValue>{kestu::AclValue({{"url", "https://*"}})});
  ASSERT_EQ(table->command_scopes.size(), 1u);
  const auto& [id, scope] = *table->command_scopes.begin();
  EXPECT_EQ(scope.deny.size(), 1u);
  const auto& entries = table->allowed_commands.at("plugin:opener|open_url");
  // Both grants of open_url stay as separate entries, since they differ in scope: the first has no
  // id and the second carries the id of the docs scope.
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_FALSE(entries[0].scope_id);
  EXPECT_EQ(entries[1].scope_id, id);
}

TEST(Resolve, RemoteUrlsAndDenials) {
  auto table = kestu::acl::resolve(manifests({kWindow}), {capability(R"({"identifier": "r", "local": false,
      "remote": {"urls": ["https://chat.example.com"]}, "webviews": ["*"],
      "permissions": ["core:window:allow-title", "core:window:deny-close"]})")});
  ASSERT_TRUE(table) << table.error().message();
  // The table is moved away here, so later checks have to go through the authority.
  const kestu::RuntimeAuthority authority({}, std::move(*table));
  const auto chat = CallerOrigin::remote("https://chat.example.com/chat.html");
  // The capability lists no windows, so the match comes from the webview pattern * and from the
  // URL, which has no path yet covers /chat.html.
  EXPECT_TRUE(authority.resolve_access("plugin:window|title", "w", "v", chat));
  // Command and labels are unchanged; the local origin alone turns the answer around, because the
  // capability sets local to false.
  EXPECT_FALSE(authority.resolve_access("plugin:window|title", "w", "v", CallerOrigin::local()));
  ASSERT_TRUE(authority.denied_commands().contains("plugin:window|close"));
}

// The name becomes part of the test name, so it may hold letters, digits and underscores but no
// spaces or hyphens.
struct BadInput {
  const char* name;
  const char* capability;
  const char* message;
};

class ResolveError : public testing::TestWithParam<BadInput> {};

// The looping manifest is loaded for every case, yet the other cases get their own errors: a cycle
// is reported when a capability reaches it, not when the manifest is loaded. Following loop:a
// leads to b and back to a.
TEST_P(ResolveError, IsReported) {
  const char* looping = R"({"plugin": "loop", "sets": [{"identifier": "a", "permissions": ["b"]},
                                                      {"identifier": "b", "permissions": ["a"]}]})";
  auto table = kestu::acl::resolve(manifests({kWindow, looping}), {capability(GetParam().capability)});
  ASSERT_FALSE(table);
  EXPECT_EQ(table.error().message(), GetParam().message);
}

// In the bad_window case position 1 counts from zero: in a*** the run of stars starts right after
// the a.
INSTANTIATE_TEST_SUITE_P(
    Cases, ResolveError,
    testing::Values(
        BadInput{"unknown_permission", R"({"identifier": "c", "permissions": ["core:window:allow-fly"]})",
                 "unknown permission `core:window:allow-fly`"},
        BadInput{"unknown_plugin", R"({"identifier": "c", "permissions": ["nope:default"]})",
                 "unknown plugin `nope` in permission `nope:default`"},
        BadInput{"cycle", R"({"identifier": "c", "permissions": ["loop:a"]})", "permission set `loop:a` contains itself"},
        BadInput{"bad_window", R"({"identifier": "c", "windows": ["a***"], "permissions": ["core:window:allow-title"]})",
                 "invalid glob pattern: Pattern syntax error near position 1: wildcards are either regular `*` or recursive `**`"}),
    [](const testing::TestParamInfo<BadInput>& tp) { return std::string(tp.param.name); });

// A misspelt key such as window has to be an error, since ignoring it would leave a capability
// that silently matches other windows than intended. Manifests are held to the same care: cut-off
// JSON and a number as a command name both fail.
TEST(ManifestJson, RefusesUnknownKeysAndBadJson) {
  auto typo = kestu::acl::parse_capability(R"({"identifier": "c", "window": ["main"], "permissions": []})");
  ASSERT_FALSE(typo);
  EXPECT_EQ(typo.error().message(), "JSON error: unknown key `window` in a capability");
  EXPECT_FALSE(kestu::acl::parse_manifest("{"));
  EXPECT_FALSE(kestu::acl::parse_manifest(R"({"plugin": "x", "commands": [1]})"));
}

}  // namespace
