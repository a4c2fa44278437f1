// libFuzzer's entry point for the one target linked with it. A broken promise is reported
// with its text and ends the run as a crash would, so libFuzzer keeps the input.
#include <cstdio>
#include <cstdlib>

#include "target.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto& all = kestu::fuzz::targets();
  if (all.size() != 1) {
    std::fprintf(stderr, "fuzz: expected one target, found %zu\n", all.size());
    std::abort();
  }
  try {
    all.front().run(kestu::fuzz::Input(data, size));
  } catch (const kestu::fuzz::Broken& broken) {
    std::fprintf(stderr, "fuzz: %s: promise broken: %s\n", all.front().name.c_str(), broken.what());
    std::abort();
  }
  return 0;
}
