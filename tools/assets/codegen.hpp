#pragma once
// Writes the C++ source (and optionally a header) that defines one static asset store.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace kestu::tools {

struct StoreSource {
  std::vector<std::string> namespaces;  // e.g. {"tovra"}
  std::string function;                 // e.g. "embedded_assets"
  std::vector<std::string> includes;    // extra headers the source includes first
  std::map<std::string, std::vector<std::uint8_t>> compressed;  // key -> Brotli bytes
  std::vector<std::string> global_script_hashes;
  std::map<std::string, std::vector<std::string>> html_script_hashes;  // key -> hashes
};

std::string render_source(const StoreSource& store);
std::string render_header(const StoreSource& store);

}  // namespace kestu::tools
