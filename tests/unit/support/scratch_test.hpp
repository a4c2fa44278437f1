#pragma once
// A test fixture with a directory of its own, removed afterwards, for code that keeps files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/env_guard.hpp"

namespace kestu::testing {

class ScratchTest : public ::testing::Test {
 protected:
  // The whole of a file, or "" when there is none.
  static std::string contents(const std::filesystem::path& file) {
    std::ostringstream text;
    text << std::ifstream(file).rdbuf();
    return text.str();
  }

  TempDir scratch_;
  const std::filesystem::path dir_ = scratch_.path();
};

}  // namespace kestu::testing
