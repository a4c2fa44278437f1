/*
 * Checks how the base directories, the user directories and the path of the running program are
 * found. The lookups read the process environment, so these tests set each variable they depend on
 * through an EnvGuard before asking. The parser of the user directories file is tested on plain
 * text with the home directory passed in, and a separate test goes through a real file in a
 * temporary config directory.
 */
#include "kestu/util/xdg.hpp"

#include "support/env_guard.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <unistd.h>

namespace {

namespace xdg = kestu::util::xdg;
using Path = xdg::Path;

using kestu::testing::EnvGuard;

TEST(Xdg, BaseDirectoriesFromVariablesOrDefaults) {
  EnvGuard env;
  env.set("HOME", "/home/u");
  struct Case {
    const char* variable;
    std::optional<Path> (*lookup)();
    const char* fallback;
  };
  const Case cases[] = {
      {"XDG_DATA_HOME", xdg::data_home, "/home/u/.local/share"},
      {"XDG_CONFIG_HOME", xdg::config_home, "/home/u/.config"},
      {"XDG_CACHE_HOME", xdg::cache_home, "/home/u/.cache"},
      {"XDG_BIN_HOME", xdg::bin_home, "/home/u/.local/bin"},
  };
  for (const auto& c : cases) {
    env.set(c.variable, std::nullopt);
    EXPECT_EQ(c.lookup(), Path(c.fallback)) << c.variable;
    env.set(c.variable, "");
    EXPECT_EQ(c.lookup(), Path(c.fallback)) << c.variable << " empty";
    env.set(c.variable, "relative/dir");  // relative values are ignored
    EXPECT_EQ(c.lookup(), Path(c.fallback)) << c.variable << " relative";
    env.set(c.variable, "/x/y");
    EXPECT_EQ(c.lookup(), Path("/x/y")) << c.variable;
  }
  // The loop left this variable at "/x/y"; it is cleared so that the font directory is looked up
  // below the default data home.
  env.set("XDG_DATA_HOME", std::nullopt);
  EXPECT_EQ(xdg::font_dir(), Path("/home/u/.local/share/fonts"));
  EXPECT_EQ(xdg::home_dir(), Path("/home/u"));
}

TEST(Xdg, RuntimeTempAndHomeFallbacks) {
  EnvGuard env;
  env.set("XDG_RUNTIME_DIR", std::nullopt);
  EXPECT_EQ(xdg::runtime_dir(), std::nullopt);
  env.set("XDG_RUNTIME_DIR", "run/user");
  EXPECT_EQ(xdg::runtime_dir(), std::nullopt);
  env.set("XDG_RUNTIME_DIR", "/run/user/1000");
  EXPECT_EQ(xdg::runtime_dir(), Path("/run/user/1000"));

  env.set("TMPDIR", std::nullopt);
  EXPECT_EQ(xdg::temp_dir(), Path("/tmp"));
  env.set("TMPDIR", "/var/tmp");
  EXPECT_EQ(xdg::temp_dir(), Path("/var/tmp"));

  // Without HOME the user database answers.
  env.set("HOME", std::nullopt);
  auto home = xdg::home_dir();
  ASSERT_TRUE(home);
  EXPECT_TRUE(home->is_absolute());
}

TEST(Xdg, ParsesUserDirsFile) {
  // The last valid assignment wins, so the bad lines for the desktop, music and documents keys
  // come after the good ones: accepting a longer key, a commented line or an unterminated quote
  // would replace the right answer. The download line covers spaces around "=", escaped quotes and
  // a trailing slash that is dropped.
  const std::string file =
      "# written by xdg-user-dirs-update\n"
      "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
      "  XDG_DOWNLOAD_DIR = \"$HOME/My \\\"Downloads\\\"/\"\n"
      "XDG_MUSIC_DIR=\"/srv/music\"\n"
      "XDG_PICTURES_DIR=\"Pictures\"\n"
      "XDG_VIDEOS_DIR=$HOME/Videos\n"
      "XDG_TEMPLATES_DIR=\"$HOME\"\n"
      "XDG_PUBLICSHARE_DIR=\"$HOMEX/p\"\n"
      "XDG_DOCUMENTS_DIR=\"$HOME/Old\"\n"
      "XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n"
      "XDG_DESKTOP_DIRX=\"/wrong\"\n"
      "#XDG_MUSIC_DIR=\"/commented\"\n"
      "XDG_DOCUMENTS_DIR=\"$HOME/unterminated\n";
  const std::optional<Path> home = Path("/home/u");
  struct Case {
    const char* key;
    std::optional<Path> expected;
  };
  const Case cases[] = {
      {"XDG_DESKTOP_DIR", Path("/home/u/Desktop")},
      {"XDG_DOWNLOAD_DIR", Path("/home/u/My \"Downloads\"")},
      {"XDG_MUSIC_DIR", Path("/srv/music")},
      {"XDG_PICTURES_DIR", std::nullopt},     // relative: not allowed
      {"XDG_VIDEOS_DIR", std::nullopt},       // unquoted
      {"XDG_TEMPLATES_DIR", Path("/home/u")},
      {"XDG_PUBLICSHARE_DIR", std::nullopt},  // not $HOME
      {"XDG_DOCUMENTS_DIR", Path("/home/u/Documents")},  // last valid assignment wins
  };
  for (const auto& c : cases) EXPECT_EQ(xdg::parse_user_dirs(file, c.key, home), c.expected) << c.key;
  // Without a home directory a "$HOME" entry can't be resolved and gives nothing, while an
  // absolute entry still works, even on a last line without a newline.
  EXPECT_EQ(xdg::parse_user_dirs(file, "XDG_DESKTOP_DIR", std::nullopt), std::nullopt);
  EXPECT_EQ(xdg::parse_user_dirs("XDG_MUSIC_DIR=\"/m\"", "XDG_MUSIC_DIR", std::nullopt), Path("/m"));
}

TEST(Xdg, UserDirReadsTheFileInConfigHome) {
  // mkdtemp writes the final name over the X's, so this must be a writable array, and the path is
  // taken from it only after the call.
  char tmpl[] = "/tmp/kestu-xdg-XXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  const Path config = tmpl;
  EnvGuard env;
  env.set("HOME", "/home/u");
  env.set("XDG_CONFIG_HOME", config.string());
  EXPECT_EQ(xdg::user_dir(xdg::UserDir::Download), std::nullopt);  // no file yet
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the next lookup reads the file. That lookup must also not remember that the file was missing.
  std::ofstream(config / "user-dirs.dirs") << "XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n";
  EXPECT_EQ(xdg::user_dir(xdg::UserDir::Download), Path("/home/u/Downloads"));
  EXPECT_EQ(xdg::user_dir(xdg::UserDir::Music), std::nullopt);
  std::filesystem::remove_all(config);
}

TEST(Xdg, CurrentExecutable) {
  auto exe = xdg::current_executable();
  ASSERT_TRUE(exe);
  EXPECT_TRUE(exe->is_absolute());
  EXPECT_TRUE(std::filesystem::exists(*exe));
}

}  // namespace
