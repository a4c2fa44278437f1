// Starting handlers: real programs of the test's own, started detached, with the arguments
// exactly as given; failures to start are reported, including those only exec itself sees.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "kestu/plugins/opener/launch.hpp"

namespace {

namespace fs = std::filesystem;

// The stream is a temporary, closed at the end of its statement. That matters because Linux
// refuses to execute a file still open for writing.
void write_program(const fs::path& path, const std::string& text) {
  std::ofstream(path) << text;
  fs::permissions(path, fs::perms::owner_all);
}

// A missing file reads as an empty string, which lets recorded() poll before the program has
// created its record.
std::string read(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class Launch : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps parallel runs apart; the removal below clears what an earlier process
    // with the same id may have left.
    dir_ = fs::temp_directory_path() / ("opener-launch-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "bin");
    // Set before the script text, which embeds it. The script calls cut, readlink and basename by
    // absolute path because some tests narrow PATH to dir_/bin.
    record_ = dir_ / "record";
    // Writes one line per argument, then what it learnt about itself, then "end".
    recorder_ = "#!/bin/sh\n"
                "for a in \"$@\"; do printf 'arg %s\\n' \"$a\" >> '" + record_.string() + "'; done\n"
                "printf 'sid %s\\n' \"$(/usr/bin/cut -d' ' -f6 /proc/$$/stat)\" >> '" + record_.string() + "'\n"
                "printf 'stdin %s\\n' \"$(/usr/bin/readlink /proc/$$/fd/0)\" >> '" + record_.string() + "'\n"
                "printf 'name %s\\n' \"$(/usr/bin/basename \"$0\")\" >> '" + record_.string() + "'\n"
                "echo end >> '" + record_.string() + "'\n";
    // Copied into a string at once, since a later setenv may invalidate the pointer getenv
    // returned.
    const char* path = std::getenv("PATH");
    old_path_ = path ? path : "";
  }
  void TearDown() override {
    ::setenv("PATH", old_path_.c_str(), 1);
    fs::remove_all(dir_);
  }

  // The record once the started program has finished writing it. The wait only turns a
  // program that never runs into a failure.
  std::string recorded() {
    // 6000 rounds of 10 ms give the program at least a minute.
    for (int i = 0; i < 6000; ++i) {
      std::string text = read(record_);
      // The script appends line by line, so a record can be seen half written; only the closing
      // "end" line shows that it is complete.
      if (text.ends_with("end\n")) return text;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ADD_FAILURE() << "the started program never finished its record: " << read(record_);
    return {};
  }

  fs::path dir_, record_;
  std::string recorder_, old_path_;
};

TEST_F(Launch, StartsDetachedWithTheArgumentsAsGiven) {
  write_program(dir_ / "bin" / "recorder", recorder_);
  // Spaces, a semicolon, a command substitution and both kinds of quotes: a shell reading this
  // would split it and create the file "pwned".
  const std::string tricky = "a b; $(touch " + (dir_ / "pwned").string() + ") 'q' \"d\"";
  ASSERT_TRUE(kestu::opener::spawn_detached({(dir_ / "bin" / "recorder").string(), tricky, "--x"}));
  const std::string text = recorded();
  EXPECT_NE(text.find("arg " + tricky + "\narg --x\n"), std::string::npos) << text;
  EXPECT_FALSE(fs::exists(dir_ / "pwned")) << "an argument went through a shell";
  EXPECT_NE(text.find("stdin /dev/null\n"), std::string::npos) << text;
  // Field 6 of /proc/<pid>/stat is the session id. The newline in the searched text keeps session
  // 12 from matching "sid 123".
  EXPECT_EQ(text.find("sid " + std::to_string(::getsid(0)) + "\n"), std::string::npos)
      << "the program stayed in this session: " << text;
}

TEST_F(Launch, DefaultHandlerChainTakesTheFirstThatStarts) {
  ::setenv("PATH", (dir_ / "bin").c_str(), 1);
  // Both handlers run the same script and write the same record, so only its "name" line tells
  // which of them was started.
  write_program(dir_ / "bin" / "gio", recorder_);
  write_program(dir_ / "bin" / "kde-open", recorder_);
  for (const std::optional<std::string>& with : {std::optional<std::string>(), std::optional<std::string>("inAppBrowser")}) {
    // Without this, recorded() would find the first round's finished record and return it at once.
    fs::remove(record_);
    ASSERT_TRUE(kestu::opener::open_target("https://example.org/?q=1", with));
    // "sid" directly after the URL shows that gio received exactly two arguments, "open" and the
    // target.
    EXPECT_TRUE(recorded().starts_with("arg open\narg https://example.org/?q=1\nsid ")) << read(record_);
    EXPECT_NE(read(record_).find("name gio\n"), std::string::npos);
  }
  // A program asked for by name is not replaced by a default handler: gio is still in PATH here,
  // yet the call must fail until the named program exists.
  fs::remove(record_);
  ASSERT_TRUE(kestu::opener::open_target("/tmp/x", "recorder-by-name")
                  .error()
                  .message()
                  .starts_with("No such file or directory (os error 2)"));
  write_program(dir_ / "bin" / "recorder-by-name", recorder_);
  ASSERT_TRUE(kestu::opener::open_target("/tmp/x", "recorder-by-name"));
  EXPECT_NE(recorded().find("arg /tmp/x\nsid"), std::string::npos) << read(record_);
}

TEST_F(Launch, FailuresToStartAreIoErrors) {
  ::setenv("PATH", (dir_ / "bin").c_str(), 1);
  // dir_/bin is still empty, so none of the handlers can be found.
  auto missing = kestu::opener::open_target("https://example.org/", std::nullopt);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message(), "No such file or directory (os error 2)");
  // Found and executable, but exec fails (its interpreter does not exist): only the started
  // process learns that, and it must still come back as the error.
  for (const char* name : {"xdg-open", "gio", "gnome-open", "kde-open"})
    write_program(dir_ / "bin" / name, "#!/nonexistent/interpreter\n");
  auto broken = kestu::opener::open_target("https://example.org/", std::nullopt);
  ASSERT_FALSE(broken);
  EXPECT_EQ(broken.error().message(), "No such file or directory (os error 2)");
  // The other three names keep their broken interpreter, so this is the only handler able to write
  // a record.
  write_program(dir_ / "bin" / "gnome-open", recorder_);
  EXPECT_TRUE(kestu::opener::open_target("https://example.org/", std::nullopt));
  EXPECT_NE(recorded().find("name gnome-open\n"), std::string::npos) << read(record_);
}

}  // namespace
