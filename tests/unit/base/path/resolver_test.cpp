#include "kestu/path/resolver.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kestu/path/starting_binary.hpp"
#include "support/env_guard.hpp"

namespace {

namespace path = kestu::path;
using kestu::ErrorKind;
using kestu::testing::EnvGuard;
using kestu::testing::TempDir;
using path::BaseDirectory;

constexpr const char* kIdentifier = "com.quenfo.tovra";
// A name no system has installed, so the resource rule falls through to /usr/lib.
constexpr const char* kAppName = "kestu-path-test-no-such-app";

path::PathContext context() { return {kIdentifier, kAppName, std::nullopt}; }

// A home of its own: XDG_CONFIG_HOME (with user-dirs.dirs) and XDG_CACHE_HOME absolute,
// XDG_DATA_HOME and XDG_BIN_HOME relative and so ignored.
struct Home {
  Home() {
    env.set("HOME", tmp.str("home"));
    env.set("XDG_CONFIG_HOME", tmp.str("config"));
    env.set("XDG_CACHE_HOME", tmp.str("cache"));
    env.set("XDG_DATA_HOME", "relative/data");
    env.set("XDG_BIN_HOME", "relative/bin");
    env.set("XDG_RUNTIME_DIR", "/run/user/4242");
    env.set("TMPDIR", tmp.str("tmp"));
    tmp.write("config/user-dirs.dirs",
              "# written by a test\n"
              "XDG_DESKTOP_DIR=\"$HOME/Desk\"\n"
              "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n"
              "XDG_DOWNLOAD_DIR=\"$HOME/Down\"\n"
              "XDG_MUSIC_DIR=\"$HOME/Music\"\n"
              "XDG_PICTURES_DIR=\"/srv/pictures\"\n"
              "XDG_PUBLICSHARE_DIR=\"$HOME/Public\"\n"
              "XDG_TEMPLATES_DIR=\"$HOME/Templates\"\n"
              "XDG_VIDEOS_DIR=\"$HOME/Videos\"\n");
  }
  std::string home(const std::string& below) const { return tmp.str("home/" + below); }
  TempDir tmp;
  EnvGuard env;
};

TEST(ResolvePath, EveryDirectoryFollowsTheEnvironment) {
  Home h;
  const std::string data = h.home(".local/share");
  const std::vector<std::pair<BaseDirectory, std::string>> cases = {
      {BaseDirectory::Audio, h.home("Music")},
      {BaseDirectory::Cache, h.tmp.str("cache")},
      {BaseDirectory::Config, h.tmp.str("config")},
      {BaseDirectory::Data, data},
      {BaseDirectory::LocalData, data},
      {BaseDirectory::Document, h.home("Docs")},
      {BaseDirectory::Download, h.home("Down")},
      {BaseDirectory::Picture, "/srv/pictures"},
      {BaseDirectory::Public, h.home("Public")},
      {BaseDirectory::Video, h.home("Videos")},
      {BaseDirectory::Resource, std::string("/usr/lib/") + kAppName},
      {BaseDirectory::Temp, h.tmp.str("tmp")},
      {BaseDirectory::AppConfig, h.tmp.str("config/com.quenfo.tovra")},
      {BaseDirectory::AppData, data + "/com.quenfo.tovra"},
      {BaseDirectory::AppLocalData, data + "/com.quenfo.tovra"},
      {BaseDirectory::AppCache, h.tmp.str("cache/com.quenfo.tovra")},
      {BaseDirectory::AppLog, data + "/com.quenfo.tovra/logs"},
      {BaseDirectory::Desktop, h.home("Desk")},
      {BaseDirectory::Executable, h.home(".local/bin")},
      {BaseDirectory::Font, data + "/fonts"},
      {BaseDirectory::Home, h.tmp.str("home")},
      {BaseDirectory::Runtime, "/run/user/4242"},
      {BaseDirectory::Template, h.home("Templates")},
  };
  ASSERT_EQ(cases.size(), static_cast<std::size_t>(path::kBaseDirectoryCount));
  for (const auto& [dir, expected] : cases) {
    auto got = path::resolve_path(context(), dir);
    ASSERT_TRUE(got) << static_cast<int>(dir) << ": " << got.error().message();
    EXPECT_EQ(*got, expected) << static_cast<int>(dir);
  }
}

TEST(ResolvePath, AppendedPaths) {
  Home h;
  const std::string resource = std::string("/usr/lib/") + kAppName;
  const std::string app_data = h.home(".local/share/com.quenfo.tovra");
  struct Case {
    BaseDirectory dir;
    std::string path;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {BaseDirectory::AppData, "/etc/hosts", "/etc/hosts"},
      {BaseDirectory::AppData, "sub/f.txt", app_data + "/sub/f.txt"},
      {BaseDirectory::Resource, "../x", resource + "/_up_/x"},
      {BaseDirectory::Resource, "/x", resource + "/_root_/x"},
      {BaseDirectory::Resource, "./a/./b/../c", resource + "/a/b/_up_/c"},
      {BaseDirectory::Resource, "icons/app.png", resource + "/icons/app.png"},
  };
  for (const auto& c : cases) EXPECT_EQ(path::resolve_path(context(), c.dir, c.path), c.expected) << c.path;
}

TEST(ResolvePath, DirectoriesThatCannotBeFoundAreUnknown) {
  Home h;
  h.env.set("XDG_RUNTIME_DIR", std::nullopt);
  EXPECT_EQ(path::resolve_path(context(), BaseDirectory::Runtime).error().message(), "unknown path");
  h.env.set("XDG_RUNTIME_DIR", "run/relative");
  EXPECT_EQ(path::resolve_path(context(), BaseDirectory::Runtime).error().kind(), ErrorKind::UnknownPath);

  // No entry in user-dirs.dirs, then no file at all.
  h.tmp.write("config/user-dirs.dirs", "XDG_MUSIC_DIR=\"$HOME/Music\"\n");
  EXPECT_EQ(path::resolve_path(context(), BaseDirectory::Download).error().kind(), ErrorKind::UnknownPath);
  EXPECT_EQ(path::resolve_path(context(), BaseDirectory::Audio), h.home("Music"));
  h.env.set("XDG_CONFIG_HOME", h.tmp.str("elsewhere"));
  EXPECT_EQ(path::resolve_path(context(), BaseDirectory::Audio).error().kind(), ErrorKind::UnknownPath);
}

TEST(ParsePath, ExpandsALeadingVariableAndSkipsParentSteps) {
  Home h;
  const std::string app_data = h.home(".local/share/com.quenfo.tovra");
  EXPECT_EQ(path::parse(context(), "$APPDATA/../x"), app_data + "/x");
  EXPECT_EQ(path::parse(context(), "$APPDATA"), app_data);
  EXPECT_EQ(path::parse(context(), "$HOME/a/../b"), h.tmp.str("home") + "/a/b");
  EXPECT_EQ(path::parse(context(), "$appdata/x"), "$appdata/x");
  EXPECT_EQ(path::parse(context(), "/a/../b"), "/a/b");
  EXPECT_EQ(path::parse(context(), "./a"), "./a");
  EXPECT_EQ(path::parse(context(), "a/$HOME"), "a/$HOME");
  h.env.set("XDG_RUNTIME_DIR", std::nullopt);
  EXPECT_EQ(path::parse(context(), "$RUNTIME/x").error().kind(), ErrorKind::UnknownPath);
}

TEST(BaseDirectoryNames, VariablesAndNumbersAgree) {
  for (int n = 1; n <= path::kBaseDirectoryCount; ++n) {
    auto dir = path::base_directory_from_number(n);
    ASSERT_TRUE(dir) << n;
    EXPECT_EQ(path::base_directory_from_variable(path::variable_of(*dir)), dir) << n;
  }
  EXPECT_EQ(path::base_directory_from_variable("$EXE"), BaseDirectory::Executable);
  EXPECT_EQ(path::base_directory_from_variable("$APPLOG"), BaseDirectory::AppLog);
  EXPECT_EQ(path::base_directory_from_variable("$appdata"), std::nullopt);
  EXPECT_EQ(path::base_directory_from_number(0), std::nullopt);
  EXPECT_EQ(path::base_directory_from_number(24), std::nullopt);
  EXPECT_EQ(path::decode_json(nlohmann::json(24), kestu::ipc::DecodeTag<BaseDirectory>{}).error(),
            "invalid value: integer `24`, expected a base directory number from 1 to 23");
  EXPECT_EQ(path::decode_json(nlohmann::json(22), kestu::ipc::DecodeTag<BaseDirectory>{}), BaseDirectory::Runtime);
}

// The resource rule over a tree of its own: executables placed in it, by path only.
TEST(ResourceDir, DevelopmentTreeThenLibThenUsrLib) {
  TempDir tmp;
  const std::string name = "app";
  const std::string marker(path::kDevTreeMarker);
  tmp.write("proj/target/debug/" + marker, "");
  tmp.write("proj/target/x86_64/release/" + marker, "");
  tmp.write("proj/target/" + marker, "");  // "target" as the last segment does not count
  tmp.write("plain/bin/" + marker, "");    // a marker outside a target tree does not count
  tmp.write("nomarker/target/debug/prog", "");
  tmp.write("inst/lib/app/file", "");
  std::filesystem::create_directories(tmp.path() / "inst/bin");
  std::filesystem::create_directories(tmp.path() / "linked/bin");
  std::filesystem::create_directory_symlink(tmp.path() / "inst/lib", tmp.path() / "linked/lib");
  std::filesystem::create_directories(tmp.path() / "plain/lib/app");

  struct Case {
    std::string exe;
    std::optional<std::string> appdir;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {tmp.str("proj/target/debug/prog"), std::nullopt, tmp.str("proj/target/debug")},
      {tmp.str("proj/target/x86_64/release/prog"), std::nullopt, tmp.str("proj/target/x86_64/release")},
      {tmp.str("proj/target/prog"), std::nullopt, "/usr/lib/app"},
      {tmp.str("plain/bin/prog"), std::nullopt, tmp.str("plain/lib/app")},
      {tmp.str("nomarker/target/debug/prog"), "/mnt/appdir", "/mnt/appdir/usr/lib/app"},
      {tmp.str("inst/bin/prog"), "/mnt/appdir", tmp.str("inst/lib/app")},
      {tmp.str("linked/bin/prog"), std::nullopt, tmp.str("inst/lib/app")},
  };
  for (const auto& c : cases) EXPECT_EQ(path::resource_dir(c.exe, name, c.appdir), c.expected) << c.exe;
  EXPECT_EQ(path::resource_dir(std::unexpected(kestu::util::Error{"gone"}), name, std::nullopt).error().kind(),
            ErrorKind::UnknownPath);
}

TEST(StartingBinary, IsThisProgram) {
  const auto& exe = path::starting_binary();
  ASSERT_TRUE(exe) << exe.error().message;
  EXPECT_EQ(*exe, std::filesystem::canonical("/proc/self/exe").string());
  EXPECT_EQ(&path::starting_binary(), &exe);
}

}  // namespace
