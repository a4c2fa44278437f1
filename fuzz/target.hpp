#pragma once
// What a fuzz target is: a name and a function that feeds one input to the code under test and
// checks the promises that code makes. The same targets run under libFuzzer (fuzz/run) and in a
// unit test that replays the seed corpora and every input a fuzzing run has found.
//
//   KESTU_FUZZ_TARGET(url) {
//     auto url = kestu::util::Url::parse(fuzz::text(data));
//     if (url) fuzz::require(Url::parse(url->to_string()) == url, "written text reads back");
//   }
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kestu::fuzz {

using Input = std::span<const std::uint8_t>;

// A promise the code under test broke; the message says which.
struct Broken : std::runtime_error {
  using std::runtime_error::runtime_error;
};

inline void require(bool kept, std::string_view promise) {
  if (!kept) throw Broken(std::string(promise));
}

inline std::string_view text(Input data) {
  return {reinterpret_cast<const char*>(data.data()), data.size()};
}

// The input cut at the first `separator` byte into two pieces (the second empty without one).
inline std::pair<std::string_view, std::string_view> split(Input data, char separator = '\n') {
  const std::string_view all = text(data);
  const auto cut = all.find(separator);
  if (cut == std::string_view::npos) return {all, {}};
  return {all.substr(0, cut), all.substr(cut + 1)};
}

struct Target {
  std::string name;
  void (*run)(Input);
};

inline std::vector<Target>& targets() {
  static std::vector<Target> all;
  return all;
}

inline bool add_target(const char* name, void (*run)(Input)) {
  targets().push_back({name, run});
  return true;
}

}  // namespace kestu::fuzz

#define KESTU_FUZZ_TARGET(name)                                                                 \
  static void kestu_fuzz_##name(::kestu::fuzz::Input data);                                    \
  [[maybe_unused]] static const bool kestu_fuzz_added_##name =                                 \
      ::kestu::fuzz::add_target(#name, &kestu_fuzz_##name);                                    \
  static void kestu_fuzz_##name([[maybe_unused]] ::kestu::fuzz::Input data)
