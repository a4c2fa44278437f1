#include "bench_payloads.hpp"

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

nlohmann::json json_payload() {
  // The count is worked out once; only the array is built per answer.
  static const int count = [] {
    std::size_t size = 1;  // the brackets
    int n = 0;
    for (; size < (std::size_t{1} << 20); ++n) size += std::to_string(n).size() + 1;
    return n;
  }();
  nlohmann::json a = nlohmann::json::array();
  a.get_ref<nlohmann::json::array_t&>().reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) a.push_back(i);
  return a;
}

}  // namespace bench
