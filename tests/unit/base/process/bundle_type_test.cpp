// The packaging marker: what its bytes mean, and what a built program answers after the
// marker tool has patched a copy of it.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "kestu/process/bundle_type.hpp"

namespace {

namespace fs = std::filesystem;
using kestu::BundleType;

TEST(BundleMarker, BytesNameTheKind) {
  struct Case {
    std::string marker;
    std::optional<BundleType> type;
  };
  const Case cases[] = {
      {"__KESTU_BUNDLE_TYPE_VAR_DEB", BundleType::Deb},
      {"__KESTU_BUNDLE_TYPE_VAR_RPM", BundleType::Rpm},
      {"__KESTU_BUNDLE_TYPE_VAR_APP", BundleType::AppImage},
      {"__KESTU_BUNDLE_TYPE_VAR_MSI", BundleType::Msi},
      {"__KESTU_BUNDLE_TYPE_VAR_NSS", BundleType::Nsis},
      // Codes the marker never carries, even for kinds that exist.
      {"__KESTU_BUNDLE_TYPE_VAR_DMG", std::nullopt},
      {"__KESTU_BUNDLE_TYPE_VAR_deb", std::nullopt},
      {"__KESTU_BUNDLE_TYPE_VAR_XYZ", std::nullopt},
      // The fixed text damaged, in its first, middle and last byte.
      {"X_KESTU_BUNDLE_TYPE_VAR_DEB", std::nullopt},
      {"__KESTU_BUNDEL_TYPE_VAR_DEB", std::nullopt},
      {"__KESTU_BUNDLE_TYPE_VARXDEB", std::nullopt},
      // Lengths other than 27.
      {"__KESTU_BUNDLE_TYPE_VAR_DE", std::nullopt},
      {"__KESTU_BUNDLE_TYPE_VAR_DEBX", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(kestu::bundle_type_from_marker(c.marker), c.type) << c.marker;
}

TEST(BundleMarker, KindNames) {
  const std::vector<std::string> names{"deb", "rpm", "appimage", "msi", "nsis", "app", "dmg"};
  for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(kestu::name(static_cast<BundleType>(i)), names[i]);
}

std::vector<char> read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const fs::path& path, const std::vector<char>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The exit status and first line of standard output of a program run with `args`.
struct Ran {
  int status = -1;
  std::string out;
};
Ran run(const std::vector<std::string>& args) {
  std::string command;
  for (const auto& a : args) command += "'" + a + "' ";
  command += "2>/dev/null";
  Ran ran;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return ran;
  char line[256];
  if (std::fgets(line, sizeof line, pipe) != nullptr) ran.out = line;
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
  }
  const int status = ::pclose(pipe);
  ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (!ran.out.empty() && ran.out.back() == '\n') ran.out.pop_back();
  return ran;
}

struct PatchedProgram : testing::Test {
  PatchedProgram() {
    dir = fs::temp_directory_path() / ("kestu-bundle-" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  ~PatchedProgram() override { fs::remove_all(dir); }

  fs::path copy(const std::string& name) {
    const fs::path to = dir / name;
    fs::copy_file(KESTU_BUNDLE_TYPE_PROBE, to, fs::copy_options::overwrite_existing);
    return to;
  }

  fs::path dir;
};

TEST_F(PatchedProgram, AnswersThePatchedCode) {
  EXPECT_EQ(run({KESTU_BUNDLE_TYPE_PROBE}).out, "appimage");
  struct Case {
    const char* code;
    const char* answer;
  };
  const Case cases[] = {{"DEB", "deb"}, {"RPM", "rpm"}, {"MSI", "msi"}, {"NSS", "nsis"},
                        {"APP", "appimage"}, {"DMG", "null"}, {"XYZ", "null"}};
  for (const auto& c : cases) {
    const fs::path program = copy(std::string("probe-") + c.code);
    const auto before = read_file(program);
    ASSERT_EQ(run({KESTU_BUNDLE_MARKER_TOOL, program.string(), c.code}).status, 0) << c.code;
    const auto after = read_file(program);
    // Only the code is written: the same size and at most three bytes changed.
    ASSERT_EQ(after.size(), before.size());
    std::size_t changed = 0;
    for (std::size_t i = 0; i < after.size(); ++i) changed += after[i] != before[i];
    EXPECT_LE(changed, 3U) << c.code;
    EXPECT_EQ(run({program.string()}).out, c.answer) << c.code;
  }
  // Patched back, a copy answers as the original does.
  const fs::path twice = dir / "probe-DEB";
  ASSERT_EQ(run({KESTU_BUNDLE_MARKER_TOOL, twice.string(), "RPM"}).status, 0);
  EXPECT_EQ(run({twice.string()}).out, "rpm");
}

TEST_F(PatchedProgram, DamagedFixedTextAnswersNull) {
  const fs::path program = copy("probe-damaged");
  auto bytes = read_file(program);
  const std::string fixed = std::string("__KESTU_BUNDLE") + "_TYPE_VAR_APP";
  auto at = std::search(bytes.begin(), bytes.end(), fixed.begin(), fixed.end());
  ASSERT_NE(at, bytes.end());
  at[10] = 'X';  // "BUNDLE" becomes "BUNXLE"
  write_file(program, bytes);
  EXPECT_EQ(run({program.string()}).out, "null");
  // The tool no longer finds a marker there, and leaves the file as it is.
  EXPECT_EQ(run({KESTU_BUNDLE_MARKER_TOOL, program.string(), "DEB"}).status, 1);
  EXPECT_EQ(read_file(program), bytes);
}

TEST_F(PatchedProgram, ToolRefusesUnlessTheMarkerOccursExactlyOnce) {
  const std::string fixed = std::string("__KESTU_BUNDLE") + "_TYPE_VAR_";
  const auto text = [](const std::string& s) { return std::vector<char>(s.begin(), s.end()); };
  struct Case {
    const char* name;
    std::vector<char> bytes;
  };
  const Case cases[] = {
      {"none", text("no marker in here")},
      {"twice", text("a" + fixed + "APP b " + fixed + "APP c")},
      {"overlapping", text(fixed + fixed + "APP")},
      {"cut_short", text("x" + fixed + "AP")},
      {"empty", {}},
  };
  for (const auto& c : cases) {
    const fs::path file = dir / c.name;
    write_file(file, c.bytes);
    EXPECT_EQ(run({KESTU_BUNDLE_MARKER_TOOL, file.string(), "DEB"}).status, 1) << c.name;
    EXPECT_EQ(read_file(file), c.bytes) << c.name;
  }
  const fs::path once = dir / "once";
  write_file(once, text("x" + fixed + "APPy"));
  ASSERT_EQ(run({KESTU_BUNDLE_MARKER_TOOL, once.string(), "DEB"}).status, 0);
  EXPECT_EQ(read_file(once), text("x" + fixed + "DEBy"));
  // A code that is not three letters A-Z is a usage error, and nothing is written.
  for (const char* bad : {"deb", "DE", "DEBS", "D3B", ""}) {
    EXPECT_EQ(run({KESTU_BUNDLE_MARKER_TOOL, once.string(), bad}).status, 2) << bad;
  }
  EXPECT_EQ(run({KESTU_BUNDLE_MARKER_TOOL, (dir / "missing").string(), "DEB"}).status, 1);
  EXPECT_EQ(read_file(once), text("x" + fixed + "DEBy"));
}

}  // namespace
