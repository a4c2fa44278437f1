/*
 * Both classes undo their work in their destructors, so a test that returns early still cleans up.
 * The environment belongs to the whole process, so a guard covers only changes made through its
 * own set.
 */
#pragma once
// Environment variables and a temporary directory for one test, both undone afterwards.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>

#include <stdlib.h>

namespace kestu::testing {

class EnvGuard {
 public:
  void set(const std::string& name, std::optional<std::string> value) {
    // Only the first change of a name is recorded, so setting it twice still restores the value
    // from before the test.
    if (!saved_.contains(name)) {
      const char* old = std::getenv(name.c_str());
      // An unset variable is kept apart from an empty one, so it is unset again later.
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value) {
      ::setenv(name.c_str(), value->c_str(), 1);
    } else {
      ::unsetenv(name.c_str());
    }
  }
  ~EnvGuard() {
    for (const auto& [name, value] : saved_) {
      if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
      } else {
        ::unsetenv(name.c_str());
      }
    }
  }

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kestu-test-XXXXXX").string();
    // mkdtemp writes the final name over the X's, so it needs a writable string.
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    // Symbolic links are resolved, so tests can compare this with resolved paths.
    path_ = std::filesystem::canonical(pattern);
  }
  ~TempDir() {
    // With an error code, a failed removal does not throw from the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  [[nodiscard]] const std::filesystem::path& path() const { return path_; }
  [[nodiscard]] std::string str(const std::string& below = {}) const {
    return below.empty() ? path_.string() : (path_ / below).string();
  }
  // Creates the file with its parent directories.
  void write(const std::string& below, const std::string& text) const {
    std::filesystem::create_directories((path_ / below).parent_path());
    std::ofstream(path_ / below, std::ios::binary) << text;
  }

 private:
  std::filesystem::path path_;
};

}  // namespace kestu::testing
