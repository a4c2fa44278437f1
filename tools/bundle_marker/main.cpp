// kestu_bundle_marker <program> <CODE>
//
// Records how a built program was packaged: finds the program's packaging marker (24 bytes of
// fixed text and a three-letter code) and overwrites the code in place with CODE, three
// upper-case ASCII letters (DEB, RPM, APP, MSI, NSS are the ones the program knows). Refuses,
// changing nothing, unless the fixed text occurs exactly once in the file: a program without
// a marker, or one where a second copy of the text makes the place ambiguous, is left alone.
// Exit status 0 when patched, 1 when refused, 2 on a usage error.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view kPrefix = "__KESTU_BUNDLE_TYPE_VAR_";
constexpr std::size_t kCodeSize = 3;

bool valid_code(std::string_view code) {
  return code.size() == kCodeSize && std::all_of(code.begin(), code.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

int refuse(const std::string& why) {
  std::fprintf(stderr, "kestu_bundle_marker: %s\n", why.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || !valid_code(argv[2])) {
    std::fprintf(stderr, "usage: kestu_bundle_marker <program> <CODE of three letters A-Z>\n");
    return 2;
  }
  const std::string path = argv[1];
  const std::string_view code = argv[2];

  // Programs are tens of MiB (more in the sanitizer trees): read whole, searched by skips.
  std::vector<char> bytes;
  {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return refuse("cannot read " + path);
    bytes.resize(static_cast<std::size_t>(in.tellg()));
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!in) return refuse("cannot read " + path);
  }

  const std::boyer_moore_horspool_searcher searcher(kPrefix.begin(), kPrefix.end());
  std::vector<std::size_t> found;
  for (auto it = bytes.begin();;) {
    it = std::search(it, bytes.end(), searcher);
    if (it == bytes.end()) break;
    found.push_back(static_cast<std::size_t>(it - bytes.begin()));
    ++it;
  }
  if (found.size() != 1) {
    return refuse("the packaging marker occurs " + std::to_string(found.size()) + " times in " + path +
                  ", not exactly once; nothing was changed");
  }
  const std::size_t at = found.front() + kPrefix.size();
  if (at + kCodeSize > bytes.size()) return refuse("the packaging marker is cut short at the end of " + path);

  // Only the three code bytes are written, in place, so the file keeps its mode and every
  // other byte.
  std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
  if (!out) return refuse("cannot write " + path);
  out.seekp(static_cast<std::streamoff>(at));
  out.write(code.data(), static_cast<std::streamsize>(kCodeSize));
  out.flush();
  if (!out) return refuse("writing " + path + " failed");
  return 0;
}
