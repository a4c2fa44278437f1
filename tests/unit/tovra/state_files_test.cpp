// The files the client keeps about its chat service: the remembered answers about media
// devices and the zoom level. Both read damaged files without trusting them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tovra/service/permission_memory.hpp"
#include "tovra/service/zoom_steps.hpp"
#include "support/scratch_test.hpp"

namespace {

namespace fs = std::filesystem;
using tovra::service::PermissionMemory;

using StateFilesTest = kestu::testing::ScratchTest;

TEST_F(StateFilesTest, RemembersPerOriginAndKindAcrossLoads) {
  // No directory is made here first, so the first remember() has to create the missing ones
  // itself.
  const fs::path file = dir_ / "nested" / "site-permissions";
  {
    // This object is gone before the file is loaded again, so the answers checked after the block
    // can only come from the disk.
    auto memory = PermissionMemory::load(file);
    // The answer is optional: empty means never asked, which is not the same as a remembered
    // refusal. That is why the checks below compare with true or false instead of testing for a
    // value.
    EXPECT_FALSE(memory.answer("https://a.example", "microphone"));
    ASSERT_TRUE(memory.remember("https://a.example", "microphone", true));
    ASSERT_TRUE(memory.remember("https://a.example", "camera", false));
    ASSERT_TRUE(memory.remember("https://b.example", "microphone", false));
    ASSERT_TRUE(memory.remember("https://a.example", "camera", true));  // changed mind
  }
  auto memory = PermissionMemory::load(file);
  EXPECT_EQ(memory.answer("https://a.example", "microphone"), true);
  EXPECT_EQ(memory.answer("https://a.example", "camera"), true);
  EXPECT_EQ(memory.answer("https://b.example", "microphone"), false);
  EXPECT_FALSE(memory.answer("https://b.example", "camera"));

  // Works on the file alone, without a loaded object, and may be repeated when nothing is left to
  // forget.
  ASSERT_TRUE(PermissionMemory::forget_all(file));
  EXPECT_FALSE(PermissionMemory::load(file).answer("https://a.example", "microphone"));
  EXPECT_TRUE(PermissionMemory::forget_all(file)) << "forgetting nothing is no error";
}

TEST_F(StateFilesTest, RefusesWhatItCouldNotReadBack) {
  const fs::path file = dir_ / "site-permissions";
  auto memory = PermissionMemory::load(file);
  ASSERT_TRUE(memory.remember("https://a.example", "microphone", true));
  // Every character the reader splits a line at, in the origin and in the kind.
  for (char c : std::string_view(" \t\n\v\f\r", 6)) {
    const std::string with = std::string("https://a.example") + c + "x";
    EXPECT_FALSE(memory.remember(with, "camera", true)) << int(c);
    EXPECT_FALSE(memory.remember("https://a.example", std::string("cam") + c + "era", true)) << int(c);
  }
  // An empty kind or origin would leave a line of two fields, which the reader refuses as well.
  EXPECT_FALSE(memory.remember("", "camera", true));
  EXPECT_FALSE(memory.remember("https://a.example", "", true));
  EXPECT_EQ(contents(file), "allow microphone https://a.example\n") << "nothing refused was written";
}

TEST_F(StateFilesTest, ScreenSharingIsNeverKept) {
  const fs::path file = dir_ / "site-permissions";
  // An output stream creates a file but not its directory.
  fs::create_directories(dir_);
  // As an earlier version wrote it.
  std::ofstream(file) << "allow screen https://a.example\nallow camera https://a.example\n";
  auto memory = PermissionMemory::load(file);
  EXPECT_FALSE(memory.answer("https://a.example", "screen"));
  // Reports success so that a caller can pass on each answer without treating screen sharing
  // apart; the check after it shows that nothing was stored.
  EXPECT_TRUE(memory.remember("https://a.example", "screen", true)) << "not kept, and no error";
  EXPECT_TRUE(memory.remember("https://a.example", "screen", false));
  EXPECT_FALSE(memory.answer("https://a.example", "screen"));
  // A write replaces the whole file with what is in memory. The screen line was dropped on
  // loading, so it disappears now, and the camera answer turns from allow to deny.
  ASSERT_TRUE(memory.remember("https://a.example", "camera", false));
  EXPECT_EQ(contents(file), "deny camera https://a.example\n") << "the old screen answer is not written back";
  EXPECT_FALSE(PermissionMemory::is_kept("screen"));
  EXPECT_TRUE(PermissionMemory::is_kept("microphone"));
}

TEST_F(StateFilesTest, ForgetsAllAndRewritesWhileRunning) {
  const fs::path file = dir_ / "site-permissions";
  auto memory = PermissionMemory::load(file);
  ASSERT_TRUE(memory.remember("https://a.example", "microphone", true));
  // Clears the answers in memory as well as the file. With only the file emptied, the next
  // remember() would write the old answers out again. The file itself stays, empty.
  ASSERT_TRUE(memory.forget_all_and_rewrite());
  EXPECT_FALSE(memory.answer("https://a.example", "microphone"));
  EXPECT_EQ(contents(file), "");
  // The next answer does not bring the forgotten ones back.
  ASSERT_TRUE(memory.remember("https://a.example", "camera", false));
  EXPECT_EQ(contents(file), "deny camera https://a.example\n");
}

TEST(PermissionAnswers, ReadsLinesAndCountsWhatItRefuses) {
  using tovra::service::parse_permission_answers;
  // Refused lines are counted, not fatal: an unknown verb, a missing origin and an extra field
  // make 3. Blank lines and screen answers are dropped without being counted, and of two lines for
  // the same origin and kind the later wins. The last text has an explicit length so that its NUL
  // stays in, which makes the first word something other than "allow".
  const struct {
    std::string_view text;
    tovra::service::PermissionAnswers answers;
    std::size_t refused;
  } cases[] = {
      {"", {}, 0},
      {"allow microphone https://a.example\n", {{{"https://a.example", "microphone"}, true}}, 0},
      {"deny camera https://a.example", {{{"https://a.example", "camera"}, false}}, 0},
      {"  allow\tcamera  https://a.example \r\n\n", {{{"https://a.example", "camera"}, true}}, 0},
      {"maybe camera https://a.example\nallow camera\nallow camera https://a.example extra\n", {}, 3},
      {"allow camera https://a.example\ndeny camera https://a.example\n", {{{"https://a.example", "camera"}, false}}, 0},
      {"deny screen https://a.example\n", {}, 0},
      {std::string_view("allow\0 camera https://a\n", 24), {}, 1},
  };
  for (const auto& c : cases) {
    auto read = parse_permission_answers(c.text);
    EXPECT_EQ(read.answers, c.answers) << c.text;
    EXPECT_EQ(read.refused, c.refused) << c.text;
  }
}

TEST(ZoomLevel, ReadsOnlyLevelsThePageCanBeLaidOutAt) {
  using tovra::service::read_zoom_level;
  // Three outcomes: a level from 0.3 to 4 is taken as it is; a positive one outside is moved to
  // the nearer end, so 1e-300 gives 0.3; anything else gives 1.0. Zero and negative numbers belong
  // to the last group, and so does 1e999, which overflows a double, though 1e9 merely becomes 4.0.
  // One final newline is allowed, but no leading space and no second line.
  const struct {
    std::string_view text;
    double level;
    bool warned;
  } cases[] = {
      {"1.25\n", 1.25, false}, {"1.25", 1.25, false},  {"0.3\n", 0.3, false}, {"4\n", 4.0, false},
      {"1e9\n", 4.0, true},    {"4.5\n", 4.0, true},   {"0.1\n", 0.3, true},  {"1e-300\n", 0.3, true},
      {"0\n", 1.0, true},      {"-2\n", 1.0, true},    {"-0\n", 1.0, true},   {"nan\n", 1.0, true},
      {"inf\n", 1.0, true},    {"-inf\n", 1.0, true},  {"1e999\n", 1.0, true}, {"", 1.0, true},
      {"1.5x\n", 1.0, true},   {" 1.5\n", 1.0, true},  {"1.5\n\n", 1.0, true}, {"1.5\n2\n", 1.0, true},
  };
  for (const auto& c : cases) {
    auto read = read_zoom_level(c.text);
    EXPECT_DOUBLE_EQ(read.level, c.level) << c.text;
    // A warning goes with each level that was changed or replaced, and with no other.
    EXPECT_EQ(!read.warning.empty(), c.warned) << c.text << ": " << read.warning;
  }
}

TEST_F(StateFilesTest, ZoomLevelFile) {
  const fs::path file = dir_ / "zoom-level";
  EXPECT_EQ(tovra::service::load_zoom_level(file), 1.0) << "no file";
  // The comparison is exact on purpose. 0.67 and 1.1 have no exact binary form, so the saved text
  // must carry enough digits to read back as the very same double.
  for (double level : {1.25, 0.67, 0.3, 4.0, 1.1}) {
    ASSERT_TRUE(tovra::service::save_zoom_level(file, level));
    EXPECT_EQ(tovra::service::load_zoom_level(file), level);
  }
  std::ofstream(file) << "nan\n";
  EXPECT_EQ(tovra::service::load_zoom_level(file), 1.0);
}

}  // namespace
