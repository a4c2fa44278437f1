#pragma once
// What a chat page's document title says about unread messages: "(3) Tovra" carries a count,
// "* Tovra" or "• Tovra" marks unread messages without one, anything else carries nothing.
#include <cstdint>
#include <string_view>

namespace tovra::service {

struct TitleBadge {
  enum class Kind : std::uint8_t { None, Count, Urgent };
  Kind kind = Kind::None;
  std::int64_t count = 0;
  bool operator==(const TitleBadge&) const = default;
};

// Leading spaces are skipped; "(99+)" counts as 99, "(0)" as nothing.
[[nodiscard]] TitleBadge title_badge(std::string_view title);

}  // namespace tovra::service
