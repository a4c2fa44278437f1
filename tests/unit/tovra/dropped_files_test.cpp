// The files of a drop on the service's page: only whole regular files, within the drop's
// budget, in the drop's order, and their answer to the page.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "tovra/service/dropped_files.hpp"

namespace {

namespace fs = std::filesystem;
using tovra::service::DropContents;
using tovra::service::DroppedFile;

// Gives each test a scratch directory of real files, because the reader is judged by what the file
// system holds at a path: a regular file, a link, a folder, a pipe or nothing.
class DroppedFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at once apart. Tests of one process share the
    // path, so whatever an aborted run left there is removed before the directory is made.
    dir_ = fs::temp_directory_path() / ("kestu-dropped-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path file(const std::string& name, const std::string& bytes) {
    // The stream is a temporary, destroyed at the end of this statement, so the bytes are flushed
    // and the file closed before a test reads it.
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
    return dir_ / name;
  }

  fs::path dir_;
};

TEST_F(DroppedFilesTest, ReadsOnlyWholeRegularFilesWithinTheLimit) {
  // The explicit length is needed: the first byte is NUL, and a string built from the bare pointer
  // would end there and be empty.
  const std::string binary("\x00\xff\r\n\x7f", 5);
  ASSERT_EQ(::mkfifo((dir_ / "pipe").c_str(), 0600), 0);
  fs::create_directory(dir_ / "folder");
  fs::create_symlink(file("target", "linked"), dir_ / "link");
  const struct {
    fs::path path;
    std::uintmax_t limit;
    const char* want;  // nullptr: an error
  } cases[] = {
      {file("binary", binary), 5, binary.c_str()},
      {file("over", "123456"), 5, nullptr},
      {file("empty", ""), 0, ""},
      {dir_ / "link", 100, "linked"},
      {dir_ / "folder", 100, nullptr},
      // Opened without waiting for a writer that never comes.
      {dir_ / "pipe", 100, nullptr},
      {dir_ / "missing", 100, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.string());
    auto got = tovra::service::read_file_within(c.path, c.limit);
    if (!c.want) {
      ASSERT_FALSE(got.has_value());
      // The message has to name the path, because it is the only thing here that tells which file
      // of a drop was left out.
      EXPECT_NE(got.error().message().find(c.path.string()), std::string::npos) << got.error().message();
    } else {
      ASSERT_TRUE(got.has_value()) << got.error().message();
      // The "binary" case compares with the full string, since its want pointer begins with NUL
      // and would turn into an empty string.
      EXPECT_EQ(*got, c.path.filename() == "binary" ? binary : std::string(c.want));
    }
  }
}

TEST_F(DroppedFilesTest, KeepsTheOrderAndSharesOneBudget) {
  // The second file does not fit in what the first left; the third still does.
  const std::vector<fs::path> paths = {file("z first", "aaaa"), file("big", "bbbbbbb"), dir_ / "gone",
                                       file("a third", "cc")};
  // Of the 8 bytes, "z first" takes 4. The 7 of "big" exceed the 4 left, so it is skipped and
  // costs nothing, and the 2 of "a third" still fit.
  DropContents got = tovra::service::read_dropped_files(paths, 8);
  ASSERT_EQ(got.files.size(), 2U);
  EXPECT_EQ(got.files[0].name, "z first");
  EXPECT_EQ(got.files[0].bytes, "aaaa");
  EXPECT_EQ(got.files[1].name, "a third");
  EXPECT_EQ(got.files[1].bytes, "cc");
  ASSERT_EQ(got.skipped.size(), 2U);
  EXPECT_NE(got.skipped[0].message().find("big"), std::string::npos);
  EXPECT_NE(got.skipped[1].message().find("gone"), std::string::npos);
}

TEST(DroppedFilesJson, CarriesNamesTypesAndBytes) {
  DropContents contents;
  // Lengths 0 to 6 go through each base64 remainder twice or more: 3 and 6 bytes need no padding,
  // 2 and 5 one "=", 1 and 4 two.
  for (const char* bytes : {"", "f", "fo", "foo", "foob", "fooba", "foobar"}) contents.files.push_back({bytes, "", bytes});
  contents.files.push_back({"r\xc3\xa9sum\xc3\xa9 \"q\".bin", "application/pdf", std::string("\x00\xfb\xff", 3)});
  contents.files.push_back({"bad\xff.txt", "text/plain", "x"});
  auto json = nlohmann::json::parse(tovra::service::dropped_files_json(contents));
  ASSERT_TRUE(json.is_array());
  ASSERT_EQ(json.size(), contents.files.size());
  // Matched by index with contents.files. The bytes 00 fb ff split into the sextets 0, 15, 47 and
  // 63, giving "APv/", whose slash shows the standard alphabet and not the URL-safe one.
  const char* base64[] = {"", "Zg==", "Zm8=", "Zm9v", "Zm9vYg==", "Zm9vYmE=", "Zm9vYmFy", "APv/", "eA=="};
  for (std::size_t i = 0; i < json.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(json[i]["data"], base64[i]);
    EXPECT_EQ(json[i]["type"], contents.files[i].type);
  }
  EXPECT_EQ(json[7]["name"], "r\xc3\xa9sum\xc3\xa9 \"q\".bin");
  // A name that is not UTF-8 still reaches the page, with the bad byte replaced.
  EXPECT_EQ(json[8]["name"], "bad\xef\xbf\xbd.txt");
  // An empty drop is still an array, so the page can loop over the answer without a special case.
  EXPECT_EQ(nlohmann::json::parse(tovra::service::dropped_files_json({})), nlohmann::json::array());
}

}  // namespace
