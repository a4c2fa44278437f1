// The access table generated for Tovra at build time from src/tovra/capabilities.
#include <gtest/gtest.h>

#include "kestu/acl/scope.hpp"
#include "tovra/capabilities/authority.hpp"

namespace {

using kestu::CallerOrigin;

const kestu::RuntimeAuthority& authority() {
  // Built on the first call and shared read-only by the tests that use it.
  static const kestu::RuntimeAuthority table = tovra::make_runtime_authority();
  return table;
}

TEST(TovraTable, GrantsExactlyTheDefaultSetsToLocalMain) {
  const auto& allowed = authority().allowed_commands();
  // Equals the sum of the counts per plugin in the next test (8 + 4 + 5 + 22 + 2 + 8 + 1 + 12 + 4
  // + 29), so granting or dropping a command means changing both.
  EXPECT_EQ(allowed.size(), 95u);
  for (const auto& [key, entries] : allowed) {
    // One entry per command means a single grant decides each of them. The checks below pin that
    // grant to local callers in the window "main", with no webview of its own and no scope
    // attached.
    ASSERT_EQ(entries.size(), 1u) << key;
    const kestu::ResolvedCommand& e = entries[0];
    EXPECT_TRUE(e.context.is_local()) << key;
    ASSERT_EQ(e.windows.size(), 1u) << key;
    EXPECT_EQ(e.windows[0].pattern(), "main") << key;
    EXPECT_TRUE(e.webviews.empty()) << key;
    EXPECT_FALSE(e.scope_id) << key;
  }
  EXPECT_TRUE(authority().denied_commands().empty());
  EXPECT_TRUE(authority().scope_manager().command_scopes().empty());
  EXPECT_FALSE(authority().has_app_manifest());
}

TEST(TovraTable, CountsPerPlugin) {
  const std::map<std::string, std::size_t> expected{{"app", 8},   {"event", 4},     {"image", 5},    {"menu", 22},
                                                    {"opener", 2}, {"path", 8},     {"resources", 1}, {"tray", 12},
                                                    {"webview", 4}, {"window", 29}};
  std::map<std::string, std::size_t> counted;
  for (const auto& [key, entries] : authority().allowed_commands()) {
    ASSERT_TRUE(key.starts_with("plugin:")) << key;
    // 7 is the length of "plugin:". In "plugin:window|title" the bar is at index 13, so 13 - 7 = 6
    // characters are taken, "window".
    counted[key.substr(7, key.find('|') - 7)]++;
  }
  EXPECT_EQ(counted, expected);
}

TEST(TovraTable, CarriesElevenManifests) {
  std::vector<std::string> keys;
  for (const auto& [key, manifest] : authority().manifests()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"core", "core:app", "core:event", "core:image", "core:menu", "core:path",
                                            "core:resources", "core:tray", "core:webview", "core:window", "opener"}));
  const auto& window = authority().manifests().at("core:window");
  // A manifest tells what could be granted, not what is: set_title is described here, yet a case
  // below expects the same command to be refused.
  EXPECT_EQ(window.permissions.at("allow-set-title").commands.allow, std::vector<std::string>{"set_title"});
}

// One call and its expected outcome; remote picks the caller's origin, and window is the label the
// call comes from.
struct CallCase {
  const char* command;
  const char* window;
  bool remote;
  bool allowed;
};

class TovraAccess : public testing::TestWithParam<CallCase> {};

TEST_P(TovraAccess, Resolves) {
  const CallCase& c = GetParam();
  // The remote caller is a chat page on the web. Even a command that local "main" may use is
  // refused to it, so loading the service in the main window gives its page no access to the
  // client's commands.
  const CallerOrigin origin = c.remote ? CallerOrigin::remote("https://tovra.quenfo.com/chat.html") : CallerOrigin::local();
  // The same label is passed for both label arguments.
  EXPECT_EQ(authority().resolve_access(c.command, c.window, c.window, origin).has_value(), c.allowed)
      << c.command << " from " << c.window << (c.remote ? " (remote)" : " (local)");
}

// Cases come in near pairs, so that a match that is too loose shows. "main2" must not pass for
// "main"; set_title is granted to the tray plugin but not to the window plugin; the opener may
// open an address but not a path. A command without a plugin prefix, "greet", is refused too.
INSTANTIATE_TEST_SUITE_P(Cases, TovraAccess,
                         testing::Values(CallCase{"plugin:window|title", "main", false, true},
                                         CallCase{"plugin:window|title", "main", true, false},
                                         CallCase{"plugin:window|title", "main2", false, false},
                                         CallCase{"plugin:window|set_title", "main", false, false},
                                         CallCase{"plugin:window|internal_toggle_maximize", "main", false, true},
                                         CallCase{"plugin:window|internal_answer_close_request", "main", false, true},
                                         CallCase{"plugin:window|internal_answer_close_request", "main", true, false},
                                         CallCase{"plugin:event|listen", "main", false, true},
                                         CallCase{"plugin:event|listen", "main", true, false},
                                         CallCase{"plugin:opener|open_url", "main", false, true},
                                         CallCase{"plugin:opener|open_url", "main", true, false},
                                         CallCase{"plugin:opener|open_path", "main", false, false},
                                         CallCase{"plugin:tray|set_title", "main", false, true},
                                         CallCase{"plugin:webview|create_webview", "main", false, false},
                                         CallCase{"plugin:app|default_window_icon", "main", false, false},
                                         CallCase{"greet", "main", false, false}));

TEST(TovraTable, OpenerGlobalScopeHasTheFourUrlEntries) {
  kestu::RuntimeAuthority table = tovra::make_runtime_authority();
  // Turns one scope entry into its address pattern. Both scopes below use it, so an entry without
  // a "url" field would not fit this test.
  auto decode = [](const kestu::AclValue& v) -> kestu::Result<std::string> { return v.at("url").get<std::string>(); };
  auto global = kestu::GlobalScope<std::string>::from_command(table, "opener", decode);
  ASSERT_TRUE(global);
  std::vector<std::string> urls;
  for (const auto& u : global->allows()) urls.push_back(*u);
  // The order is part of the comparison. These patterns apply to the opener plugin as a whole and
  // not to one of its commands.
  EXPECT_EQ(urls, (std::vector<std::string>{"mailto:*", "tel:*", "http://*", "https://*"}));
  EXPECT_TRUE(global->denies().empty());
  auto access = table.resolve_access("plugin:opener|open_url", "main", "main", CallerOrigin::local());
  // The command's own scope is derived from the access resolved just above, so that call has to
  // come first. The grant has no scope attached, so both lists are empty and the limits on
  // addresses come from the global scope alone.
  auto command = kestu::CommandScope<std::string>::from_command(table, access, decode);
  ASSERT_TRUE(command);
  EXPECT_TRUE(command->allows().empty());
  EXPECT_TRUE(command->denies().empty());
}

}  // namespace
