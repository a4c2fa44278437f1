// layer: client, service/title_badge.cpp. The unread marker read from a chat page's document title:
// a count is always within its range, blanks before the marker change nothing, and a count written
// as pages write it ("(n) ..." or "(n+) ...") reads back, capped, whatever title follows it.
#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "tovra/service/title_badge.hpp"
#include "target.hpp"

KESTU_FUZZ_TARGET(title_badge) {
  using kestu::fuzz::require;
  using tovra::service::TitleBadge;
  using tovra::service::title_badge;
  constexpr std::int64_t kMaxCount = 1'000'000;
  const std::string_view title = kestu::fuzz::text(data);
  const TitleBadge badge = title_badge(title);
  if (badge.kind == TitleBadge::Kind::Count) require(badge.count >= 1 && badge.count <= kMaxCount, "a count is within its range");
  else require(badge.count == 0, "only a count carries a number");
  require(title_badge(fmt::format(" \t {}", title)) == badge, "blanks before the marker change nothing");

  // The first bytes choose a number; the rest is the title after the marker.
  std::uint64_t n = 0;
  for (std::size_t i = 0; i < std::min<std::size_t>(data.size(), 8); ++i) n = n << 8 | data[i];
  n %= 3'000'000;
  const TitleBadge want = n == 0 ? TitleBadge{} : TitleBadge{TitleBadge::Kind::Count, std::min<std::int64_t>(std::int64_t(n), kMaxCount)};
  require(title_badge(fmt::format("({}) {}", n, title)) == want, "a written count reads back");
  require(title_badge(fmt::format("({}+){}", n, title)) == want, "an at-least count reads back");
}
