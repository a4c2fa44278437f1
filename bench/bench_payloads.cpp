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

const nlohmann::json& json_payload() {
  static const nlohmann::json array = [] {
    nlohmann::json a = nlohmann::json::array();
    std::size_t size = 1;  // the brackets
    for (int i = 0; size < (std::size_t{1} << 20); ++i) {
      a.push_back(i);
      size += std::to_string(i).size() + 1;
    }
    return a;
  }();
  return array;
}

}  // namespace bench
