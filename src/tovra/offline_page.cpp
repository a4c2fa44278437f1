/*
 * Words a load failure as the offline page's address and tells that page and web pages from other
 * addresses, which Resilience relies on to choose what to show and retry.
 */
#include "tovra/offline_page.hpp"

#include <fmt/format.h>

#include "kestu/util/percent.hpp"

namespace tovra {

using Kind = kestu::runtime::LoadTrouble::Kind;

std::string_view offline_reason(Kind kind, bool reloading) {
  switch (kind) {
    case Kind::Network: return "network";
    case Kind::Certificate: return "certificate";
    case Kind::HttpStatus: return "server";
    case Kind::WebProcessCrashed:
    case Kind::WebProcessMemory:
    case Kind::WebProcessEnded: return reloading ? "restarting" : "crashed";
  }
  return "network";
}

std::string offline_page_url(std::string_view reason, std::string_view detail, std::string_view target,
                             std::optional<std::chrono::seconds> next) {
  namespace pc = kestu::util::percent;
  // Unencoded, a target holding "&next=9" would add a field of its own to the query.
  std::string url = fmt::format("kestu://localhost/offline.html?reason={}&detail={}&url={}", pc::encode(reason),
                                pc::encode(detail), pc::encode(target));
  if (next) url += fmt::format("&next={}", next->count());
  return url;
}

bool is_offline_page(std::string_view url) {
  constexpr std::string_view page = "kestu://localhost/offline.html";
  // The prefix alone would also accept "offline.html5", so the path must end there or go on with a
  // query or fragment; the size test first keeps the index in range.
  return url.starts_with(page) && (url.size() == page.size() || url[page.size()] == '?' || url[page.size()] == '#');
}

bool is_web_page(std::string_view url) { return url.starts_with("https://") || url.starts_with("http://"); }

}  // namespace tovra
