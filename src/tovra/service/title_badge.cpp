/*
 * Reads an unread count or a bare unread mark from the start of a page title, without keeping any
 * state.
 */
#include "tovra/service/title_badge.hpp"

namespace tovra::service {

namespace {

constexpr std::int64_t kMaxCount = 1'000'000;

std::string_view skip_spaces(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  return s;
}

}  // namespace

TitleBadge title_badge(std::string_view title) {
  title = skip_spaces(title);
  if (title.starts_with("(")) {
    std::int64_t count = 0;
    std::size_t i = 1;
    // Digits past the cap are still consumed but no longer added, so a long number cannot
    // overflow: `count` stops at 9,999,999 at most and is cut to kMaxCount below.
    for (; i < title.size() && title[i] >= '0' && title[i] <= '9'; ++i)
      if (count < kMaxCount) count = count * 10 + (title[i] - '0');
    // "(99+)" is how pages say "at least 99".
    const std::size_t digits = i - 1;
    if (i < title.size() && title[i] == '+') ++i;
    // "()" and "(+)" have no digit and "(3" has no end, so they carry nothing.
    if (digits > 0 && i < title.size() && title[i] == ')') {
      if (count == 0) return {};
      return {TitleBadge::Kind::Count, count < kMaxCount ? count : kMaxCount};
    }
    return {};
  }
  if (title.starts_with("* ") || title.starts_with("\u2022 ") || title == "*" || title == "\u2022")
    return {TitleBadge::Kind::Urgent, 0};
  return {};
}

}  // namespace tovra::service
