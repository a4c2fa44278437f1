#pragma once
// The answers both programs give, built the same way so that only the transport differs.
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace bench {

// The greet command's text.
std::string greeting(const std::string& name);
// 8 MiB of bytes, byte i being i % 251 (so a page can check any of them).
const std::vector<std::uint8_t>& bytes_payload();
// An array of integers 0, 1, 2, ... whose serialisation is 1 MiB or a little more, built
// afresh for every answer as a command computing its answer would.
nlohmann::json json_payload();
// The first `size` bytes of bytes_payload() (at most 8 MiB), and an array like json_payload()'s
// whose serialisation is `size` bytes or a little more: the answers of the size sweep.
std::vector<std::uint8_t> bytes_of_size(std::size_t size);
nlohmann::json json_of_size(std::size_t size);
// The resident memory of this process in KiB, 0 when it cannot be read.
long resident_kib();
// Under callgrind (bench/instructions), writes this process's instruction counts since the last
// mark under `label` and starts counting afresh; elsewhere does nothing.
void count_mark(const std::string& label);

}  // namespace bench
