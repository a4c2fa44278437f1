// layer: client, service/download_name.cpp. Download names. Input: a suggested file name, newline,
// names already taken (one a line). The safe name is valid UTF-8 of at most 200 bytes, a single
// visible component without control or format characters that neither starts nor ends with a dot or
// a space, and is its own safe name; the unique name is free and keeps the safe name's extension.
#include <set>
#include <string>

#include "tovra/service/download_name.hpp"
#include "target.hpp"
#include "kestu/util/utf8.hpp"

KESTU_FUZZ_TARGET(download_name) {
  using kestu::fuzz::require;
  namespace service = tovra::service;
  const auto [suggested, rest] = kestu::fuzz::split(data);
  const std::string name = service::safe_download_name(suggested);
  require(!name.empty() && name.size() <= service::kMaxDownloadNameBytes, "a safe name is 1 to 200 bytes");
  require(kestu::util::utf8::is_valid(name), "a safe name is UTF-8");
  require(name.find_first_of("/\\") == std::string::npos, "a safe name is one component");
  require(name.front() != '.' && name.front() != ' ' && name.back() != '.' && name.back() != ' ',
          "a safe name neither starts nor ends with a dot or a space");
  for (unsigned char c : name) require(c >= 0x20 && c != 0x7f, "a safe name holds no control character");
  for (std::string_view hidden : {"\u202E", "\u200B", "\u2066", "\uFEFF", "\u00AD", "\u0085"})
    require(name.find(hidden) == std::string::npos, "a safe name holds no format character");
  require(service::safe_download_name(name) == name, "a safe name is its own safe name");
  std::set<std::string> taken;
  std::string_view more = rest;
  while (!more.empty() && taken.size() < 64) {
    const auto cut = more.find('\n');
    taken.emplace(more.substr(0, cut));
    more = cut == std::string_view::npos ? std::string_view() : more.substr(cut + 1);
  }
  const auto unique = service::unique_download_name(name, [&](const std::string& n) { return taken.contains(n); });
  require(unique.has_value(), "fewer than 9999 taken names leave a free one");
  require(!taken.contains(*unique), "the unique name is free");
  const std::string extension = name.substr(service::download_extension_start(name));
  require(unique->ends_with(extension), "the unique name keeps the extension");
}
