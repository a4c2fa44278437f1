// Every fuzz target over its seed corpus and over every input a fuzzing run found
// (fuzz/corpus/<target>/, fuzz/regressions/<target>/): the promises hold for each.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "target.hpp"

namespace {

namespace fs = std::filesystem;

// Binary mode keeps newline translation from changing the input on platforms that do it. A file
// that cannot be opened reads as empty.
std::vector<std::uint8_t> read_file(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(FuzzReplay, EveryTargetKeepsItsPromisesOnItsCorpusAndRegressions) {
  const fs::path root = KESTU_FUZZ_DIR;
  // With no targets the loop below would pass without running anything.
  ASSERT_FALSE(kestu::fuzz::targets().empty());
  for (const auto& target : kestu::fuzz::targets()) {
    std::size_t inputs = 0;
    for (const char* kind : {"corpus", "regressions"}) {
      const fs::path dir = root / kind / target.name;
      // A missing directory is skipped; the count after the loop still demands a file from at
      // least one of the two.
      if (!fs::is_directory(dir)) continue;
      for (const auto& entry : fs::directory_iterator(dir)) {
        if (!entry.is_regular_file()) continue;
        const auto bytes = read_file(entry.path());
        ++inputs;
        // A broken promise is recorded and the loop goes on, so one run reports each failing
        // input.
        try {
          target.run(kestu::fuzz::Input(bytes.data(), bytes.size()));
        } catch (const kestu::fuzz::Broken& broken) {
          ADD_FAILURE() << target.name << " " << entry.path() << ": " << broken.what();
        }
      }
    }
    EXPECT_GT(inputs, 0U) << target.name << " has no seed inputs";
  }
}

}  // namespace
