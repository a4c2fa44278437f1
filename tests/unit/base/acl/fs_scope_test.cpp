// The file-system scope judges a path by the file it really names, in a real temporary tree
// with links: above all a path that does not exist yet, which a caller is about to create.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "kestu/acl/fs_scope.hpp"

namespace {

namespace fs = std::filesystem;

class FsScopeTree : public ::testing::Test {
 protected:
  // root/allowed/{file.txt, sub/, link -> ../secret, dangling -> ../secret/missing, up -> ..}
  // root/secret/key.txt
  void SetUp() override {
    root_ = fs::canonical(fs::temp_directory_path()) / ("fs-scope-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "allowed" / "sub");
    fs::create_directories(root_ / "secret");
    std::ofstream(root_ / "allowed" / "file.txt") << "x";
    std::ofstream(root_ / "secret" / "key.txt") << "x";
    fs::create_symlink("../secret", root_ / "allowed" / "link");
    fs::create_symlink(root_ / "secret" / "missing", root_ / "allowed" / "dangling");
    fs::create_symlink("..", root_ / "allowed" / "up");
    cwd_ = fs::current_path();
    fs::current_path(root_ / "allowed");
  }
  void TearDown() override {
    fs::current_path(cwd_);
    fs::remove_all(root_);
  }

  fs::path root_, cwd_;
};

TEST_F(FsScopeTree, APathIsJudgedByWhatItNames) {
  const kestu::path::PathContext context{"com.kestu.fsscopetest", "fsscopetest", std::nullopt};
  const std::string allowed = (root_ / "allowed").string();
  const struct {
    std::string path;
    std::optional<std::string> checked;  // absent: refused
  } cases[] = {
      {allowed + "/file.txt", allowed + "/file.txt"},
      {allowed + "/new.txt", allowed + "/new.txt"},
      {allowed + "/sub/missing/new.txt", allowed + "/sub/missing/new.txt"},
      {allowed + "/sub/../new.txt", allowed + "/new.txt"},
      {allowed + "/./sub//new.txt", allowed + "/sub/new.txt"},
      // Relative to the current directory, which is the allowed one.
      {"new.txt", allowed + "/new.txt"},
      // Through a link out of the scope, to a file that exists and to one not made yet.
      {allowed + "/link/key.txt", std::nullopt},
      {allowed + "/link/new.txt", std::nullopt},
      {allowed + "/up/secret/new.txt", std::nullopt},
      // A link to a file not made yet is judged by its target.
      {allowed + "/dangling", std::nullopt},
      {allowed + "/dangling/new.txt", std::nullopt},
      // Climbing out by "..", through an existing directory or through ones that are missing.
      {allowed + "/../secret/new.txt", std::nullopt},
      {allowed + "/../secret/key.txt", std::nullopt},
      {allowed + "/missing/../../secret/new.txt", std::nullopt},
      // A ".." after a missing component is refused even when it would stay inside.
      {allowed + "/missing/../new.txt", std::nullopt},
      {"../secret/new.txt", std::nullopt},
  };
  // Without the leading-dot rule "**" matches ".." as a component, so only the judged path
  // keeps these out.
  auto scope = kestu::FsScope::make(context, {allowed + "/**"}, {}, /*require_literal_leading_dot=*/false);
  ASSERT_TRUE(scope) << scope.error().message();
  for (const auto& c : cases) EXPECT_EQ(scope->allowed_path(c.path), c.checked) << c.path;
}

}  // namespace
