/*
 * Checks how a command call is granted or refused from a table of allowed and denied entries.
 * Helpers build the entries and a sample table; a parameterized test then asks for access with a
 * command, a window label, a webview label and a caller origin, and compares the number of entries
 * answered. Separate tests cover the order of the answer, patterns refused while an entry is being
 * built, and the texts and keys used for commands.
 */
#include "kestu/acl/authority.hpp"

#include <gtest/gtest.h>

namespace {

using kestu::CallerOrigin;
using kestu::ExecutionContext;
using kestu::ResolvedCommand;
using kestu::RuntimeAuthority;

ExecutionContext remote(const char* pattern) {
  auto url = kestu::RemoteUrlPattern::parse(pattern);
  EXPECT_TRUE(url) << url.error().message();
  return ExecutionContext::remote(std::move(*url));
}

// Leaving out the webview patterns makes an entry that can match by window label alone. The scope
// id plays no part in the sample table; the order test uses it to tell entries apart.
ResolvedCommand entry(ExecutionContext context, std::vector<std::string> windows, std::vector<std::string> webviews = {},
                      std::optional<std::uint64_t> scope_id = std::nullopt) {
  auto c = ResolvedCommand::make(std::move(context), windows, webviews, scope_id);
  EXPECT_TRUE(c) << c.error().message();
  return std::move(*c);
}

// The listen command has a local grant, a remote grant and a remote denial, so one key exercises
// how they interact. The denial lists only window "none", yet a call from "main" is expected to be
// refused by it: a denial goes by origin, whatever the label.
RuntimeAuthority sample_authority() {
  kestu::ResolvedTable table;
  table.allowed_commands["plugin:window|title"].push_back(entry(ExecutionContext::local(), {"main"}));
  // The window pattern misses "main" and the webview pattern hits it, which shows that either
  // match is enough.
  table.allowed_commands["plugin:window|theme"].push_back(entry(ExecutionContext::local(), {"other"}, {"main"}));
  table.allowed_commands["plugin:event|listen"].push_back(entry(ExecutionContext::local(), {"main"}));
  table.allowed_commands["plugin:event|listen"].push_back(entry(remote("https://chat.example.com"), {"main"}));
  table.denied_commands["plugin:event|listen"].push_back(entry(remote("https://chat.example.com/admin/*"), {"none"}));
  table.allowed_commands["plugin:app|name"].push_back(entry(ExecutionContext::local(), {"pop-*"}));
  return RuntimeAuthority({}, std::move(table));
}

struct AccessCase {
  // Becomes part of the generated test name, so it must be unique and hold only letters, digits
  // and underscores.
  const char* name;
  const char* command;
  const char* window;
  const char* webview;
  CallerOrigin origin;
  std::size_t granted;  // number of entries answered; 0 means refused
};

class ResolveAccess : public testing::TestWithParam<AccessCase> {};

TEST_P(ResolveAccess, AnswersMatchingEntries) {
  const AccessCase& c = GetParam();
  const RuntimeAuthority authority = sample_authority();
  auto access = authority.resolve_access(c.command, c.window, c.webview, c.origin);
  // A refusal is an absent result, not an empty list.
  if (c.granted == 0) {
    EXPECT_FALSE(access.has_value());
  } else {
    ASSERT_TRUE(access.has_value());
    EXPECT_EQ(access->size(), c.granted);
  }
}

// The chat page falls under the remote grant only, the admin page under both the grant and the
// denial, and the last origin under neither.
const CallerOrigin kLocal = CallerOrigin::local();
const CallerOrigin kChat = CallerOrigin::remote("https://chat.example.com/chat.html");
const CallerOrigin kAdmin = CallerOrigin::remote("https://chat.example.com/admin/x");
const CallerOrigin kEvil = CallerOrigin::remote("https://evil.example.org/");

// Labels are compared whole and with case: the pattern "main" matches neither "main2" nor "Main",
// while "pop-*" matches "pop-up". A remote URL that cannot be parsed is refused like one that
// matches nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, ResolveAccess,
    testing::Values(AccessCase{"local_main", "plugin:window|title", "main", "main", kLocal, 1},
                    AccessCase{"whole_label_only", "plugin:window|title", "main2", "main2", kLocal, 0},
                    AccessCase{"case_sensitive", "plugin:window|title", "Main", "Main", kLocal, 0},
                    AccessCase{"local_grant_refuses_remote", "plugin:window|title", "main", "main", kChat, 0},
                    AccessCase{"no_entry", "plugin:window|set_title", "main", "main", kLocal, 0},
                    AccessCase{"webview_pattern_is_enough", "plugin:window|theme", "main", "main", kLocal, 1},
                    AccessCase{"window_glob", "plugin:app|name", "pop-up", "x", kLocal, 1},
                    AccessCase{"local_not_hit_by_remote_denial", "plugin:event|listen", "main", "main", kLocal, 1},
                    AccessCase{"remote_grant", "plugin:event|listen", "main", "main", kChat, 1},
                    AccessCase{"remote_denial_wins", "plugin:event|listen", "main", "main", kAdmin, 0},
                    AccessCase{"remote_pattern_mismatch", "plugin:event|listen", "main", "main", kEvil, 0},
                    AccessCase{"unparsable_remote_url", "plugin:event|listen", "main", "main",
                               CallerOrigin::remote("::"), 0}),
    [](const testing::TestParamInfo<AccessCase>& tp) { return std::string(tp.param.name); });

TEST(ResolveAccess, KeepsMatchingEntriesInTableOrder) {
  kestu::ResolvedTable table;
  auto& list = table.allowed_commands["cmd"];
  // The ids serve as markers. For window "main" the entries 7 and 9 match and 8 drops out, so the
  // answer must be 7, then 9.
  list.push_back(entry(ExecutionContext::local(), {"main"}, {}, 7));
  list.push_back(entry(ExecutionContext::local(), {"other"}, {}, 8));
  list.push_back(entry(ExecutionContext::local(), {"*"}, {}, 9));
  const RuntimeAuthority authority({}, std::move(table));
  auto access = authority.resolve_access("cmd", "main", "main", CallerOrigin::local());
  ASSERT_TRUE(access);
  ASSERT_EQ(access->size(), 2u);
  EXPECT_EQ((*access)[0].scope_id, 7u);
  EXPECT_EQ((*access)[1].scope_id, 9u);
}

TEST(ResolvedCommand, RefusesBadLabelPattern) {
  // The pattern is rejected when the entry is made, so a bad one never gets as far as a table. The
  // helper above is bypassed because it expects success.
  auto c = ResolvedCommand::make(ExecutionContext::local(), {"a**"}, {});
  ASSERT_FALSE(c);
  EXPECT_EQ(c.error().kind(), kestu::ErrorKind::GlobPattern);
}

TEST(RemoteUrlPattern, RefusesPatternWithoutProtocol) {
  auto url = kestu::RemoteUrlPattern::parse("/relative");
  ASSERT_FALSE(url);
  EXPECT_EQ(url.error().kind(), kestu::ErrorKind::InvalidUrl);
}

TEST(AuthorityTexts, RefusalAndCommandKeys) {
  EXPECT_EQ(kestu::command_not_allowed_message("plugin:event|listen"), "Command plugin:event|listen not allowed by ACL");
  // A "core:" prefix is dropped, other plugin names are kept, and the application's own commands
  // get no plugin prefix at all. Table keys must have this same form to be found.
  EXPECT_EQ(kestu::command_key("core:window", "set_title"), "plugin:window|set_title");
  EXPECT_EQ(kestu::command_key("opener", "open_url"), "plugin:opener|open_url");
  EXPECT_EQ(kestu::command_key("__app-acl__", "greet"), "greet");
}

}  // namespace
