// The path plugin as pages reach it: through the real dispatch, with its access entries.
#include <gtest/gtest.h>

#include "kestu/process/env.hpp"
#include "kestu/plugins/core_commands.hpp"
#include "kestu/dispatch/on_message.hpp"
#include "support/dispatch_app.hpp"
#include "support/env_guard.hpp"

namespace {

using kestu::ExecutionContext;
using kestu::ResolvedCommand;
using kestu::testing::Answers;
using kestu::testing::request;
using kestu::testing::DispatchApp;
using Json = nlohmann::json;

// Runs the path commands through the real dispatch and compares each answer with a table row. The
// environment, the identifier, the package name and the stored Env are fixed first, because the
// directory commands build their results from them. Each row then becomes one request, whose
// single answer must be the expected success value or the expected error.
constexpr const char* kNoSuchApp = "kestu-path-test-no-such-app";

// Grants every path command to local pages in "main", so the errors in the table come from
// argument decoding or from the commands themselves, not from the access check.
kestu::ResolvedTable path_table() {
  kestu::ResolvedTable t;
  for (const char* c : {"resolve_directory", "resolve", "normalize", "join", "dirname", "extname", "basename",
                        "is_absolute"}) {
    t.allowed_commands[std::string("plugin:path|") + c].push_back(
        std::move(*ResolvedCommand::make(ExecutionContext::local(), {"main"}, {})));
  }
  return t;
}

struct Call {
  const char* command;
  Json payload;
  bool ok;
  Json answer;  // the success value, or the error value
};

TEST(PathPlugin, CommandsAnswerThroughDispatch) {
  kestu::testing::TempDir tmp;
  kestu::testing::EnvGuard env;
  env.set("HOME", tmp.str());
  // With this variable out of the way the data directory is taken from HOME, which gives the
  // .local/share path expected for directory 14.
  env.set("XDG_DATA_HOME", std::nullopt);
  env.set("XDG_RUNTIME_DIR", std::nullopt);
  DispatchApp app(path_table(), [](kestu::Context& c) {
    // The identifier becomes the last part of directory 14, and the package name below becomes the
    // last part of directory 11.
    c.config.identifier = "com.quenfo.tovra";
    c.package_info.name = kNoSuchApp;
  });
  app.manager->plugins.register_plugin(kestu::commands::path_plugin());
  (void)app.manager->state.emplace<kestu::Env>(kestu::Env{{}, std::nullopt, "/mnt/app"});

  const std::string resource = std::string("/mnt/app/usr/lib/") + kNoSuchApp;
  // Directory 11 keeps any path inside itself by turning ".." into _up_ and a leading slash into
  // _root_, whereas for 14 an absolute path replaces the base. 22 is a valid number with no path
  // here, while 24 already fails in decoding. resolve goes from /x to /x/y, and "../z" then gives
  // /x/z. normalize drops "." and "b/.." but keeps the trailing slash.
  const std::vector<Call> calls = {
      {"resolve_directory", {{"directory", 14}}, true, tmp.str(".local/share/com.quenfo.tovra")},
      {"resolve_directory", {{"directory", 14}, {"path", "/etc/hosts"}}, true, "/etc/hosts"},
      {"resolve_directory", {{"directory", 14}, {"path", nullptr}}, true, tmp.str(".local/share/com.quenfo.tovra")},
      {"resolve_directory", {{"directory", 11}, {"path", "../x"}}, true, resource + "/_up_/x"},
      {"resolve_directory", {{"directory", 11}, {"path", "/x"}}, true, resource + "/_root_/x"},
      {"resolve_directory", {{"directory", 22}}, false, "unknown path"},
      {"resolve_directory", {{"directory", 24}}, false,
       "invalid args `directory` for command `resolve_directory`: invalid value: integer `24`, expected a base "
       "directory number from 1 to 23"},
      {"resolve_directory", {{"directory", "AppData"}}, false,
       "invalid args `directory` for command `resolve_directory`: invalid type: string \"AppData\", expected an "
       "integer"},
      {"resolve", {{"paths", {"/x", "y", "../z"}}}, true, "/x/z"},
      {"normalize", {{"path", "a/./b/../c/"}}, true, "a/c/"},
      {"join", {{"paths", {"a", "", "b"}}}, true, "a/b"},
      {"join", {{"paths", Json::array()}}, true, "."},
      {"dirname", {{"path", "/"}}, false, "path does not have a parent"},
      {"dirname", {{"path", "file"}}, true, ""},
      {"extname", {{"path", "archive.tar.gz"}}, true, "gz"},
      {"extname", {{"path", ".bashrc"}}, false, "path does not have an extension"},
      {"basename", {{"path", "/x/file.txt"}, {"ext", ".txt"}}, true, "file"},
      {"basename", {{"path", "/x/file.txt"}}, true, "file.txt"},
      {"basename", {{"path", "/"}}, false, "path does not have a basename"},
      {"is_absolute", {{"path", "/a"}}, true, true},
      {"is_absolute", {{"path", "a"}}, true, false},
  };
  for (const auto& c : calls) {
    // A fresh collector for each row makes the count of 1 apply to that request alone.
    Answers answers;
    kestu::on_message(app.app(), app.webview(), request(std::string("plugin:path|") + c.command, c.payload),
                      answers.responder());
    // Every path command answers inside the handler.
    ASSERT_EQ(answers.count(), 1U) << c.command << " " << c.payload.dump();
    const auto& response = answers.responses[0];
    // This stops the test on a mismatch, because the code below reads the body or the error
    // according to c.ok.
    ASSERT_EQ(response.is_ok(), c.ok) << c.command << " " << c.payload.dump() << ": "
                                      << (response.is_ok() ? response.body().json_text() : response.error().dump());
    if (c.ok) {
      // A success carries JSON text that has to be parsed, while an error is already a JSON value.
      EXPECT_EQ(Json::parse(response.body().json_text()), c.answer) << c.command << " " << c.payload.dump();
    } else {
      EXPECT_EQ(response.error(), c.answer) << c.command << " " << c.payload.dump();
    }
  }
}

}  // namespace
