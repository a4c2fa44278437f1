// kestu_acl_gen: resolves the application's capabilities against the plugins' permission
// manifests at build time and writes C++ source that rebuilds the resulting access table.
//
//   kestu_acl_gen --output FILE --function ns::name [--include HEADER]
//                 --capability FILE... --manifest FILE...
#include <fmt/format.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kestu/acl/manifest_json.hpp"
#include "kestu/acl/resolve.hpp"
#include "emit.hpp"

namespace {

// Reads the whole file in binary mode, so line endings reach the parsers unchanged. If the file
// cannot be opened, `out` keeps its old content.
bool read_file(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  out = s.str();
  return true;
}

// Returns the exit status, so that main can report and stop in one `return die(...)`.
int die(const std::string& message) {
  std::fprintf(stderr, "kestu_acl_gen: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string output;
  kestu_acl_gen::EmitOptions options;
  std::vector<std::string> capability_files;
  std::vector<std::string> manifest_files;
  // The list that bare paths go to. It is null until the first --capability or --manifest, so a
  // path before either one is refused as unexpected.
  std::vector<std::string>* list = nullptr;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // An option that needs a value but comes last matches no branch below and ends in the
    // "unexpected argument" error.
    const bool has_value = i + 1 < argc;
    if (arg == "--output" && has_value) {
      output = argv[++i];
    } else if (arg == "--function" && has_value) {
      options.function_name = argv[++i];
    } else if (arg == "--include" && has_value) {
      options.include = argv[++i];
    } else if (arg == "--capability") {
      list = &capability_files;
    } else if (arg == "--manifest") {
      list = &manifest_files;
    } else if (list && !arg.starts_with("--")) {
      // The selected list survives options in between: in `--capability a --output x b`, x is
      // consumed by --output and both a and b become capability files.
      list->push_back(arg);
    } else {
      return die(fmt::format("unexpected argument `{}`", arg));
    }
  }
  if (output.empty() || options.function_name.empty()) return die("--output and --function are required");

  std::map<std::string, kestu::acl::Manifest> manifests;
  for (const std::string& path : manifest_files) {
    std::string text;
    if (!read_file(path, text)) return die(fmt::format("cannot read {}", path));
    auto file = kestu::acl::parse_manifest(text);
    if (!file) return die(fmt::format("{}: {}", path, file.error().message()));
    // A plugin name may occur once only; emplace keeps the first manifest and reports the second.
    // Only the manifest is moved from, so the name is still usable in the message.
    if (!manifests.emplace(file->plugin, std::move(file->manifest)).second) {
      return die(fmt::format("{}: plugin `{}` has a second manifest", path, file->plugin));
    }
  }
  std::vector<kestu::acl::Capability> capabilities;
  for (const std::string& path : capability_files) {
    std::string text;
    if (!read_file(path, text)) return die(fmt::format("cannot read {}", path));
    auto capability = kestu::acl::parse_capability(text);
    if (!capability) return die(fmt::format("{}: {}", path, capability.error().message()));
    capabilities.push_back(std::move(*capability));
  }
  // Resolving needs the complete manifest map, so it waits until every file has been parsed.
  auto table = kestu::acl::resolve(manifests, capabilities);
  if (!table) return die(table.error().message());

  // The text is built in full before the output is opened for truncation, so any earlier error
  // leaves an existing output file as it was.
  const std::string source = kestu_acl_gen::emit_source(manifests, *table, options);
  std::ofstream out(output, std::ios::binary | std::ios::trunc);
  out << source;
  if (!out) return die(fmt::format("cannot write {}", output));
  return 0;
}
