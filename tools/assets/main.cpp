// kestu_assets: compresses a frontend folder into a C++ source defining a static asset
// store, so the program never reads its own pages from disk.
//
//   kestu_assets --input DIR --output FILE.cpp --symbol ns::function
//                [--header FILE.hpp] [--include HEADER]... [--define NAME=VALUE]...
//                [--global-script-hashes RELPATH]... [--html-script-hashes] [--quality 0-11]
//
// --define replaces "@NAME@" in text files before anything is hashed or compressed, so
// build settings (such as the service host) reach the pages and their CSP hashes agree.
#include <brotli/encode.h>
#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "codegen.hpp"
#include "inline_scripts.hpp"

namespace fs = std::filesystem;

namespace {

struct Options {
  fs::path input;
  fs::path output;
  // The header is rendered only when this is set.
  std::optional<fs::path> header;
  std::string symbol;
  std::vector<std::string> includes;
  std::vector<std::pair<std::string, std::string>> defines;
  // Paths relative to the input folder, with or without a leading slash.
  std::vector<std::string> global_script_hashes;
  bool html_script_hashes = false;
  int quality = BROTLI_MAX_QUALITY;
};

// Every failure in main goes through here, so unreadable files and failed writes also exit with
// status 2, not just bad arguments.
int usage(std::string_view problem) {
  fmt::print(stderr, "kestu_assets: {}\n", problem);
  return 2;
}

// Gives nothing for an unknown option, a missing value, a malformed --define or a missing required
// option. The caller then prints the general usage line, whichever of these it was.
std::optional<Options> parse_args(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // Handled before the value check because it is the one option without a value; otherwise it
    // would swallow the next argument or fail in last place.
    if (arg == "--html-script-hashes") {
      o.html_script_hashes = true;
      continue;
    }
    if (i + 1 >= argc) return std::nullopt;
    const std::string value = argv[++i];
    if (arg == "--input") o.input = value;
    else if (arg == "--output") o.output = value;
    else if (arg == "--header") o.header = value;
    else if (arg == "--symbol") o.symbol = value;
    else if (arg == "--include") o.includes.push_back(value);
    else if (arg == "--global-script-hashes") o.global_script_hashes.push_back(value);
    else if (arg == "--quality") o.quality = std::clamp(std::atoi(value.c_str()), 0, BROTLI_MAX_QUALITY);
    else if (arg == "--define") {
      // Splits at the first '=', so the value may contain more of them: "A=b=c" replaces "@A@"
      // with "b=c". "A=" replaces it with nothing, and "=b" is refused for its empty name.
      const auto eq = value.find('=');
      if (eq == std::string::npos || eq == 0) return std::nullopt;
      o.defines.emplace_back("@" + value.substr(0, eq) + "@", value.substr(eq + 1));
    } else return std::nullopt;
  }
  if (o.input.empty() || o.output.empty() || o.symbol.empty()) return std::nullopt;
  return o;
}

// Refusing the empty string also rejects symbols such as "::f" or "a::", whose split leaves an
// empty part.
bool valid_identifier(std::string_view id) {
  if (id.empty() || std::isdigit(static_cast<unsigned char>(id.front()))) return false;
  return std::ranges::all_of(id, [](unsigned char c) { return std::isalnum(c) || c == '_'; });
}

// "a::b::f" -> namespaces {a, b} and function f.
bool split_symbol(const std::string& symbol, kestu::tools::StoreSource& out) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  // For "a::b::f", the separators at 1 and 4 yield "a" and "b" and leave start at 6, where the
  // rest, "f", is taken after the loop.
  for (std::size_t pos; (pos = symbol.find("::", start)) != std::string::npos; start = pos + 2) {
    parts.push_back(symbol.substr(start, pos - start));
  }
  parts.push_back(symbol.substr(start));
  // Checked before `out` is touched, so a refused symbol leaves the store unchanged.
  if (!std::ranges::all_of(parts, valid_identifier)) return false;
  out.function = parts.back();
  parts.pop_back();
  out.namespaces = std::move(parts);
  return true;
}

// The comparison is case-sensitive: "page.HTML" does not count as text, and its tokens are not
// replaced.
bool is_text_file(const fs::path& path) {
  static constexpr std::array kText{".html", ".htm", ".js", ".mjs", ".css", ".json", ".svg", ".txt", ".xml"};
  return std::ranges::find(kText, path.extension().string()) != kText.end();
}

std::optional<std::string> read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool write_file(const fs::path& path, const std::string& text) {
  std::error_code ec;
  // The error is dropped on purpose of the later check: if the folder is still missing, opening
  // the file fails and the function returns false.
  if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  // Flushing first pushes the buffered bytes out, so a write error shows in the result instead of
  // being lost when the stream is destroyed.
  return static_cast<bool>(out.flush());
}

// Applies the defines in command-line order, so a later one also replaces its token inside values
// inserted by an earlier one.
void substitute(std::string& text, const std::vector<std::pair<std::string, std::string>>& defines) {
  for (const auto& [token, value] : defines) {
    // Stepping over the inserted value keeps a value that contains its own token from being
    // replaced again without end. The token is never empty, since it carries both '@' signs.
    for (std::size_t pos = 0; (pos = text.find(token, pos)) != std::string::npos; pos += value.size()) {
      text.replace(pos, token.size(), value);
    }
  }
}

std::optional<std::vector<std::uint8_t>> compress(const std::string& data, int quality) {
  std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(data.size()) + 16);
  // Goes in as the buffer's capacity and comes back as the compressed length, to which the buffer
  // is then cut.
  std::size_t size = out.size();
  if (!BrotliEncoderCompress(quality, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, data.size(),
                             reinterpret_cast<const std::uint8_t*>(data.data()), &size, out.data())) {
    return std::nullopt;
  }
  out.resize(size);
  return out;
}

std::vector<std::string> script_hashes(const std::string& html) {
  std::vector<std::string> out;
  // The views point into `html`, which outlives the loop; the hashes are independent strings.
  for (std::string_view script : kestu::tools::inline_scripts(html)) out.push_back(kestu::tools::sha256_source(script));
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  const auto options = parse_args(argc, argv);
  if (!options) return usage("usage: --input DIR --output FILE.cpp --symbol ns::function [options]");
  kestu::tools::StoreSource store;
  if (!split_symbol(options->symbol, store)) return usage(fmt::format("invalid symbol `{}`", options->symbol));
  store.includes = options->includes;

  std::error_code ec;
  if (!fs::is_directory(options->input, ec)) return usage(fmt::format("not a folder: {}", options->input.string()));
  std::vector<fs::path> files;
  // The error_code forms avoid exceptions. An error while advancing ends the loop and is reported
  // after it, so a partial listing is not packed.
  for (auto it = fs::recursive_directory_iterator(options->input, ec); !ec && it != fs::end(it); it.increment(ec)) {
    if (it->is_regular_file(ec)) files.push_back(it->path());
  }
  if (ec) return usage(fmt::format("cannot list {}: {}", options->input.string(), ec.message()));

  // Being sorted by key, the map makes the later steps independent of the order in which the
  // folder was listed.
  std::map<std::string, std::string> contents;  // key -> final text
  for (const fs::path& file : files) {
    auto data = read_file(file);
    if (!data) return usage(fmt::format("cannot read {}", file.string()));
    // Must come before hashing and compression, which both read the text stored here.
    if (is_text_file(file)) substitute(*data, options->defines);
    // generic_string uses '/' on every platform, so with input "ui" the file "ui/js/app.js" gets
    // the key "/js/app.js".
    const std::string key = "/" + fs::relative(file, options->input).generic_string();
    contents.emplace(key, std::move(*data));
  }

  for (const std::string& rel : options->global_script_hashes) {
    const std::string key = rel.starts_with('/') ? rel : "/" + rel;
    auto it = contents.find(key);
    if (it == contents.end()) return usage(fmt::format("--global-script-hashes: no file {}", key));
    // Any file can be named here, whatever its extension, but only bodies of script elements are
    // hashed. Hashes are appended as found, so a script that occurs twice is listed twice.
    for (auto& hash : script_hashes(it->second)) store.global_script_hashes.push_back(std::move(hash));
  }
  for (const auto& [key, data] : contents) {
    // Only keys ending in ".html" are scanned, not ".htm". Pages without inline scripts get no
    // entry.
    if (options->html_script_hashes && key.ends_with(".html")) {
      auto hashes = script_hashes(data);
      if (!hashes.empty()) store.html_script_hashes.emplace(key, std::move(hashes));
    }
    // Packs the same substituted text that was hashed, so the hashes match the page after
    // decompression.
    auto packed = compress(data, options->quality);
    if (!packed) return usage(fmt::format("cannot compress {}", key));
    store.compressed.emplace(key, std::move(*packed));
  }

  if (!write_file(options->output, kestu::tools::render_source(store))) {
    return usage(fmt::format("cannot write {}", options->output.string()));
  }
  // Written after the source, so a failure here leaves the new source file in place.
  if (options->header && !write_file(*options->header, kestu::tools::render_header(store))) {
    return usage(fmt::format("cannot write {}", options->header->string()));
  }
  return 0;
}
