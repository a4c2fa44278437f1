/*
 * Sends requests through on_message and checks how a call is judged and where it ends up. The page
 * URL decides whether a call is local or remote, the access table decides whether it may run, and
 * the command name sends it to the application's handler or to a plugin. A shared table and a
 * recording plugin serve most of the tests, which tell the stages apart by error text: a refusal
 * says "not allowed by ACL", while a call that passed but found no taker says "not found". Further
 * tests cover schemes registered from another thread, a wrong invoke key, name splitting and the
 * reporting of refused links.
 */
#include <gtest/gtest.h>

#include <thread>

#include "kestu/manager/app_manager.hpp"
#include "kestu/plugins/plugin_builder.hpp"

#include "kestu/dispatch/invoke.hpp"
#include "kestu/dispatch/on_message.hpp"
#include "support/dispatch_app.hpp"

namespace {

using kestu::ExecutionContext;
using kestu::Invoke;
using kestu::ResolvedCommand;
using kestu::testing::Answers;
using kestu::testing::request;
using kestu::testing::DispatchApp;

constexpr const char* kLocalPage = "kestu://localhost/index.html";
constexpr const char* kRemotePage = "https://chat.example.com/chat.html";

// The result of make is dereferenced unchecked, so the window strings passed in must be ones it
// accepts.
ResolvedCommand entry(ExecutionContext context, std::vector<std::string> windows) {
  return std::move(*ResolvedCommand::make(std::move(context), windows, {}));
}
ExecutionContext chat() { return ExecutionContext::remote(*kestu::RemoteUrlPattern::parse("https://chat.example.com/*")); }

// A plugin that records what it was handed and answers the commands it knows.
struct Seen {
  std::string command;
  std::optional<std::string> plugin;
  bool had_access = false;
};
// The handler keeps a reference to `seen`, which therefore has to stay alive for as long as
// requests are dispatched to this plugin. Two plugins may share one Seen, in which case the last
// call wins.
std::unique_ptr<kestu::Plugin> echo_plugin(const char* name, Seen& seen) {
  return std::move(*kestu::PluginBuilder(name)
                        .invoke_handler([&seen](Invoke& invoke) {
                          // Recorded before the name is checked, so commands the plugin declines
                          // are seen as well.
                          seen = {invoke.message.command, invoke.message.plugin, invoke.access.has_value()};
                          // Returning false leaves the call unanswered here, and the sender then
                          // gets "Command ... not found".
                          if (invoke.message.command != "run") return false;
                          (void)invoke.resolver.respond(kestu::Result<nlohmann::json>("ran"));
                          return true;
                        })
                        .try_build());
}

// Some entries name commands that nothing answers, such as `plugin:echo|missing` and
// `plugin:absent|run`. Being listed, they pass the access check and so bring out the errors of the
// routing stage behind it. Keys are full command strings: `plugin:echo|run|extra` needs its own
// entry although the plugin is handed just "run".
kestu::ResolvedTable table(bool has_app_manifest) {
  kestu::ResolvedTable t;
  t.allowed_commands["greet"].push_back(entry(ExecutionContext::local(), {"main"}));
  t.allowed_commands["plugin:echo|run"].push_back(entry(ExecutionContext::local(), {"main"}));
  t.allowed_commands["plugin:echo|missing"].push_back(entry(ExecutionContext::local(), {"main"}));
  t.allowed_commands["plugin:echo|run_remote"].push_back(entry(chat(), {"main"}));
  t.allowed_commands["plugin:absent|run"].push_back(entry(ExecutionContext::local(), {"main"}));
  t.allowed_commands["plugin:echo|run|extra"].push_back(entry(ExecutionContext::local(), {"main"}));
  t.allowed_commands["plugin:echo"].push_back(entry(ExecutionContext::local(), {"main"}));
  // Decides whether the application's own commands are checked for local pages too. Without it a
  // local `greet` runs unchecked; with it a local command missing from the table is refused.
  // Plugin commands are checked either way.
  t.has_app_manifest = has_app_manifest;
  return t;
}

// `page` is the URL the request claims to come from, and `answer` is plain text that the test
// turns into a JSON string before comparing.
struct DispatchCase {
  const char* name;
  const char* command;
  const char* page;
  bool has_app_manifest;
  // The success text, or the error text.
  bool ok;
  const char* answer;
};

class Dispatch : public testing::TestWithParam<DispatchCase> {};

TEST_P(Dispatch, ChecksAccessAndRoutes) {
  const auto& c = GetParam();
  DispatchApp app(table(c.has_app_manifest));
  app.manager->uri_scheme_protocols.emplace("test", kestu::UriSchemeHandler{});
  Seen seen;
  app.manager->plugins.register_plugin(echo_plugin("echo", seen));
  // With a plugin registered under the channel name, the exempt `fetch` call reaches a handler
  // that declines it. The "not found" answer is then proof that the access check let it through.
  app.manager->plugins.register_plugin(echo_plugin("__KESTU_CHANNEL__", seen));
  app.manager->invoke_handler = [](Invoke& invoke) {
    // Declining other names lets `no_such` end in "not found"; a handler that took every command
    // would hide that path.
    if (invoke.message.command != "greet") return false;
    (void)invoke.resolver.respond(kestu::Result<nlohmann::json>("hello"));
    return true;
  };
  Answers answers;
  kestu::on_message(app.app(), app.webview(), request(c.command, nlohmann::json::object(), c.page),
                    answers.responder());
  ASSERT_EQ(answers.count(), 1U);
  if (c.ok) {
    // The success text is serialized JSON, so the expected word is dumped to gain its quotes:
    // hello becomes "hello".
    EXPECT_EQ(answers.only_ok_text(), nlohmann::json(c.answer).dump());
  } else {
    EXPECT_EQ(answers.only_error(), nlohmann::json(c.answer));
  }
}

// Refusals name the command in full, while plugin "not found" errors name only the part after the
// bar. So `plugin:echo|run_remote` from the chat page yields "Command run_remote not found": its
// remote entry matched and the plugin then declined it. A listed `plugin:echo` has an empty
// command part, which explains the two spaces in "Command  not found".
INSTANTIATE_TEST_SUITE_P(
    Cases, Dispatch,
    testing::Values(
        DispatchCase{"app_local_without_entry", "greet", kLocalPage, false, true, "hello"},
        DispatchCase{"app_custom_scheme_is_local", "greet", "test://localhost/page.html", false, true, "hello"},
        DispatchCase{"app_remote_refused", "greet", kRemotePage, false, false, "Command greet not allowed by ACL"},
        DispatchCase{"app_manifest_checks_local", "unlisted", kLocalPage, true, false,
                     "Command unlisted not allowed by ACL"},
        DispatchCase{"app_manifest_listed_passes", "greet", kLocalPage, true, true, "hello"},
        DispatchCase{"app_unknown_named_in_full", "no_such", kLocalPage, false, false, "Command no_such not found"},
        DispatchCase{"plugin_listed", "plugin:echo|run", kLocalPage, false, true, "ran"},
        DispatchCase{"plugin_unlisted", "plugin:echo|other", kLocalPage, false, false,
                     "Command plugin:echo|other not allowed by ACL"},
        DispatchCase{"plugin_local_entry_not_for_remote", "plugin:echo|run", kRemotePage, false, false,
                     "Command plugin:echo|run not allowed by ACL"},
        DispatchCase{"plugin_remote_entry", "plugin:echo|run_remote", kRemotePage, false, false,
                     "Command run_remote not found"},
        DispatchCase{"plugin_unknown_command_named_without_prefix", "plugin:echo|missing", kLocalPage, false, false,
                     "Command missing not found"},
        DispatchCase{"plugin_absent", "plugin:absent|run", kLocalPage, false, false, "plugin absent not found"},
        DispatchCase{"plugin_without_bar_unlisted", "plugin:foo", kLocalPage, false, false,
                     "Command plugin:foo not allowed by ACL"},
        DispatchCase{"plugin_without_bar_listed_has_empty_command", "plugin:echo", kLocalPage, false, false,
                     "Command  not found"},
        DispatchCase{"channel_plugin_other_commands_checked", "plugin:__KESTU_CHANNEL__|run", kRemotePage, false, false,
                     "Command plugin:__KESTU_CHANNEL__|run not allowed by ACL"},
        DispatchCase{"channel_fetch_exempt_remote", "plugin:__KESTU_CHANNEL__|fetch", kRemotePage, false, false,
                     "Command fetch not found"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(DispatchWithoutTable, LocalAppCommandsRunAndPluginCommandsAreRefused) {
  DispatchApp app;  // a host without an access table
  // Answers whatever it receives with the command's name, so a plugin command that wrongly reached
  // it would show up as a success rather than an error.
  app.manager->invoke_handler = [](Invoke& invoke) {
    (void)invoke.resolver.respond(kestu::Result<nlohmann::json>(invoke.message.command));
    return true;
  };
  Answers local, plugin;
  kestu::on_message(app.app(), app.webview(), request("greet"), local.responder());
  kestu::on_message(app.app(), app.webview(), request("plugin:event|listen"), plugin.responder());
  EXPECT_EQ(local.only_ok_text(), "\"greet\"");
  EXPECT_EQ(plugin.only_error(), "Command plugin:event|listen not allowed by ACL");
}

// The frontend URL shares scheme and host with kRemotePage, so that page becomes part of the
// application and its call runs. A directory such as "../src" gives no origin to compare with, and
// the same page stays remote.
TEST(DispatchOrigin, AFrontendUrlMakesItsPagesLocalAndADirectoryDoesNot) {
  for (const auto& [frontend, local] : std::vector<std::pair<std::string, bool>>{{"https://chat.example.com/", true},
                                                                                {"../src", false}}) {
    SCOPED_TRACE(frontend);
    DispatchApp app(kestu::ResolvedTable{}, [&](kestu::Context& c) { c.config.build.frontend_dist = frontend; });
    app.manager->invoke_handler = [](Invoke& invoke) {
      (void)invoke.resolver.respond(kestu::Result<void>{});
      return true;
    };
    Answers answers;
    kestu::on_message(app.app(), app.webview(), request("greet", {}, kRemotePage), answers.responder());
    // The handler answers whatever it is given, so an error here means the call was refused. A
    // null error stands for success.
    EXPECT_EQ(answers.only_error().is_null(), local);
  }
}

// The third piece is dropped on the way: access is looked up under the full
// `plugin:echo|run|extra`, but the plugin sees "echo" and "run". It runs without an application
// manifest, showing that plugin calls carry their grants regardless of that flag.
TEST(DispatchPlugin, ReceivesItsOwnCommandNameAndTheGrants) {
  DispatchApp app(table(false));
  Seen seen;
  app.manager->plugins.register_plugin(echo_plugin("echo", seen));
  Answers answers;
  kestu::on_message(app.app(), app.webview(), request("plugin:echo|run|extra"), answers.responder());
  EXPECT_EQ(seen.command, "run");
  EXPECT_EQ(seen.plugin, "echo");
  EXPECT_TRUE(seen.had_access);
}

TEST(DispatchAccess, GrantsTravelOnlyWithCheckedCalls) {
  for (const bool manifest : {false, true}) {
    DispatchApp app(table(manifest));
    // Stays empty unless the handler runs. An empty optional equals neither true nor false, so the
    // comparison below also fails if the call never arrived.
    std::optional<bool> had_access;
    app.manager->invoke_handler = [&](Invoke& invoke) {
      had_access = invoke.access.has_value();
      return true;
    };
    Answers answers;
    kestu::on_message(app.app(), app.webview(), request("greet"), answers.responder());
    // A local application command is checked only when a manifest exists, so grants are attached
    // with it and absent without it.
    EXPECT_EQ(had_access, manifest);
  }
}

// Plugins that register schemes while the application runs write the scheme table while the
// main thread reads it to judge origins (a data race before the table had its own lock, which
// the ThreadSanitizer build reports). Once registered, a scheme's pages are local.
TEST(DispatchOrigin, SchemesRegisteredWhileCallsAreJudged) {
  DispatchApp app(kestu::ResolvedTable{});
  app.manager->invoke_handler = [](Invoke& invoke) {
    (void)invoke.resolver.respond(kestu::Result<void>{});
    return true;
  };
  constexpr int kSchemes = 50;
  // A failed ASSERT inside this lambda only returns from the lambda. It marks the test as failed
  // and stops further registrations, but the main thread carries on to its loops.
  std::thread registrar([&] {
    for (int i = 0; i < kSchemes; ++i) {
      auto plugin =
          kestu::PluginBuilder("schemes" + std::to_string(i))
              .register_uri_scheme_protocol("s" + std::to_string(i),
                                            [](const std::string&, kestu::HttpRequest, kestu::UriSchemeResponder) {})
              .try_build();
      ASSERT_TRUE(plugin);
      ASSERT_TRUE(app.app().plugin(std::move(*plugin)));
    }
  });
  // This loop overlaps the registrar, so scheme i may or may not be known yet and the call may be
  // accepted or refused. Only the number of answers can be asserted.
  for (int i = 0; i < kSchemes; ++i) {
    Answers answers;
    kestu::on_message(app.app(), app.webview(), request("greet", {}, "s" + std::to_string(i) + "://localhost/"),
                      answers.responder());
    EXPECT_EQ(answers.count(), 1U);
  }
  // Joining first guarantees that registration has ended, so the second loop can demand that the
  // pages of the 50 schemes are local.
  registrar.join();
  for (int i = 0; i < kSchemes; ++i) {
    Answers answers;
    kestu::on_message(app.app(), app.webview(), request("greet", {}, "s" + std::to_string(i) + "://localhost/"),
                      answers.responder());
    EXPECT_TRUE(answers.only_error().is_null()) << i << ": " << answers.only_error();
  }
  // Initialised plugins hold handles on the manager; let them go so leak checking sees only
  // real leaks.
  std::lock_guard lock(app.manager->plugins_mutex);
  app.manager->plugins.plugins().clear();
}

TEST(DispatchInvokeKey, MismatchReleasesTheResponderUnanswered) {
  DispatchApp app;
  bool handler_ran = false;
  // The assignment doubles as the return value, so the handler would report the command as taken.
  app.manager->invoke_handler = [&](Invoke&) { return handler_ran = true; };
  // The responder holds a second reference through its capture. A count back at 1 shows that the
  // responder was destroyed and not kept waiting for an answer.
  auto sentinel = std::make_shared<int>(0);
  bool answered = false;
  kestu::on_message(app.app(), app.webview(), request("greet", {}, kLocalPage, "wrong-key-wrong-key!"),
                    [sentinel, &answered](kestu::ipc::InvokeResponse) { answered = true; });
  EXPECT_FALSE(handler_ran);
  EXPECT_FALSE(answered);
  EXPECT_EQ(sentinel.use_count(), 1);
}

// A name without the `plugin:` prefix does not split at all. With the prefix a split always
// results, even if a part is empty: `plugin:foo` gives "foo" and "", `plugin:|x` gives "" and "x",
// and `plugin:a|b|c` loses its "c".
TEST(SplitPluginCommand, PiecesAfterTheFirstBar) {
  struct Case {
    const char* command;
    std::optional<std::pair<std::string, std::string>> split;
  };
  const std::vector<Case> cases = {{"greet", std::nullopt},
                                   {"plugin:event|listen", std::pair{"event", "listen"}},
                                   {"plugin:foo", std::pair{"foo", ""}},
                                   {"plugin:a|b|c", std::pair{"a", "b"}},
                                   {"plugin:|x", std::pair{"", "x"}}};
  for (const auto& c : cases) {
    auto got = kestu::split_plugin_command(c.command);
    // Both sides must agree on whether there is a split before either is dereferenced below.
    ASSERT_EQ(got.has_value(), c.split.has_value()) << c.command;
    if (got) {
      EXPECT_EQ(std::string(got->plugin), c.split->first) << c.command;
      EXPECT_EQ(std::string(got->command), c.split->second) << c.command;
    }
  }
}

}  // namespace

// The link-click script's open_url from a page that may not open links: the page still gets
// the refusal, and the application's link policy hears of it with the page and the URL. Other
// refused calls, and allowed ones, are not reported.
TEST(DispatchRefusedLink, RefusedOpenUrlReachesTheLinkPolicyOnce) {
  kestu::ResolvedTable t = table(false);
  // The entry is local only, so the same command is refused from kRemotePage and let through from
  // kLocalPage.
  t.allowed_commands["plugin:opener|open_url"].push_back(entry(ExecutionContext::local(), {"main"}));
  DispatchApp app(std::move(t));
  std::vector<std::pair<std::string, std::string>> heard;
  kestu::LinkPolicy policy;
  // The callback has to be set before the policy is moved into a shared pointer to const, after
  // which it can no longer be changed. It writes to `heard` by reference.
  policy.refused_open_url = [&](const kestu::AppHandle&, const kestu::Webview&, const std::string& page,
                                const std::string& url) { heard.emplace_back(page, url); };
  app.manager->link_policy = std::make_shared<const kestu::LinkPolicy>(std::move(policy));
  const nlohmann::json link = {{"url", "https://example.org/x"}};
  Answers refused, other, allowed;
  kestu::on_message(app.app(), app.webview(), request("plugin:opener|open_url", link, kRemotePage), refused.responder());
  kestu::on_message(app.app(), app.webview(), request("plugin:echo|run", link, kRemotePage), other.responder());
  kestu::on_message(app.app(), app.webview(), request("plugin:opener|open_url", link, kLocalPage), allowed.responder());
  EXPECT_EQ(refused.only_error(), "Command plugin:opener|open_url not allowed by ACL");
  EXPECT_EQ(other.only_error(), "Command plugin:echo|run not allowed by ACL");
  // Three calls leave exactly one report. The refused echo call carries the same `url` argument
  // and is not reported, so the command name matters, not the payload. The local call is not
  // reported because it was allowed.
  EXPECT_EQ(heard, (std::vector<std::pair<std::string, std::string>>{{kRemotePage, "https://example.org/x"}}));
}
