// The writer of the program's own small files: the whole new contents or the old, and nothing
// left beside the file.
#include "kestu/util/atomic_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

class AtomicFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("kestu-atomic-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir_);
  }
  static std::string contents(const fs::path& file) {
    std::ostringstream text;
    text << std::ifstream(file, std::ios::binary).rdbuf();
    return text.str();
  }
  // The names in the directory, so that a temporary file left behind shows.
  static std::vector<std::string> names(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::ranges::sort(out);
    return out;
  }
  fs::path dir_;
};

TEST_F(AtomicFileTest, WritesAndReplacesWholeFiles) {
  const fs::path file = dir_ / "a" / "b" / "state";
  const std::string big(1 << 20, 'x');
  for (std::string_view text : {std::string_view("first\n"), std::string_view(), std::string_view(big),
                                std::string_view("with\0nul", 8), std::string_view("last\n")}) {
    ASSERT_TRUE(kestu::util::write_file_atomically(file, text));
    EXPECT_EQ(contents(file), text);
  }
  EXPECT_EQ(names(file.parent_path()), std::vector<std::string>{"state"}) << "no temporary file stays";
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(AtomicFileTest, FailureLeavesTheOldFile) {
  fs::create_directories(dir_);
  const fs::path file = dir_ / "state";
  ASSERT_TRUE(kestu::util::write_file_atomically(file, "old\n"));
  struct Case {
    const char* what;
    fs::path target;
    std::string_view message;
  };
  // The directory taken by a file, and a directory where the name is.
  std::ofstream(dir_ / "plain") << "x";
  fs::create_directories(dir_ / "folder" / "inside");
  for (const Case& c : {Case{"parent is a file", dir_ / "plain" / "state", "cannot create"},
                        Case{"name is a directory", dir_ / "folder", "cannot replace"}}) {
    auto r = kestu::util::write_file_atomically(c.target, "new\n");
    ASSERT_FALSE(r) << c.what;
    EXPECT_NE(r.error().message.find(c.message), std::string::npos) << c.what << ": " << r.error().message;
  }
  EXPECT_EQ(names(dir_), (std::vector<std::string>{"folder", "plain", "state"})) << "no temporary file stays";
  if (::geteuid() != 0) {
    // A directory the user may not write to (root may write anywhere).
    fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
    auto r = kestu::util::write_file_atomically(file, "new\n");
    EXPECT_FALSE(r);
    fs::permissions(dir_, fs::perms::owner_all);
  }
  EXPECT_EQ(contents(file), "old\n");
}

}  // namespace
