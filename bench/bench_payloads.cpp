/*
 * Produces the benchmark's answers and its memory and instruction readings. Byte answers come from
 * one block filled on first use, which bytes_of_size copies a prefix of. JSON answers first turn a
 * target size into an element count, which is cached, then build a new array of that length.
 */
#include "bench_payloads.hpp"

#include <algorithm>
#include <fstream>
#include <map>
#include <mutex>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define BENCH_DUMP_STATS_AT(label) CALLGRIND_DUMP_STATS_AT(label)
#else
#define BENCH_DUMP_STATS_AT(label) ((void)(label))
#endif

namespace bench {

std::string greeting(const std::string& name) { return "Hello, " + name + "! You've been greeted from C++!"; }

const std::vector<std::uint8_t>& bytes_payload() {
  static const std::vector<std::uint8_t> bytes = [] {
    std::vector<std::uint8_t> b(std::size_t{8} << 20);
    for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>(i % 251);
    return b;
  }();
  return bytes;
}

namespace {

// Each number costs its digits plus one for a comma, the last one's standing for the second
// bracket. Target 10 steps through 1, 3, 5, 7, 9, 11 and gives 5: "[0,1,2,3,4]" is 11 bytes.
int count_for_size(std::size_t target) {
  std::size_t size = 1;  // the brackets
  int n = 0;
  for (; size < target; ++n) size += std::to_string(n).size() + 1;
  return n;
}

nlohmann::json counting_array(int count) {
  nlohmann::json a = nlohmann::json::array();
  a.get_ref<nlohmann::json::array_t&>().reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) a.push_back(i);
  return a;
}

}  // namespace

nlohmann::json json_payload() {
  // The count is worked out once; only the array is built per answer.
  static const int count = count_for_size(std::size_t{1} << 20);
  return counting_array(count);
}

std::vector<std::uint8_t> bytes_of_size(std::size_t size) {
  const auto& all = bytes_payload();
  // Clamped before the iterator moves, so a larger size yields the whole block.
  const auto n = static_cast<std::ptrdiff_t>(std::min(size, all.size()));
  return {all.begin(), all.begin() + n};
}

nlohmann::json json_of_size(std::size_t size) {
  // As for json_payload, the count is worked out once per size.
  static std::mutex lock;
  static std::map<std::size_t, int> counts;
  int count = 0;
  {
    // Held while counting, so no other caller sees the placeholder 0; the array is built after
    // release.
    std::lock_guard guard(lock);
    auto [at, fresh] = counts.try_emplace(size, 0);
    if (fresh) at->second = count_for_size(size);
    count = at->second;
  }
  return counting_array(count);
}

long resident_kib() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    // stol skips the leading blanks and stops at the unit.
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return 0;
}

void count_mark(const std::string& label) { BENCH_DUMP_STATS_AT(label.c_str()); }

}  // namespace bench
