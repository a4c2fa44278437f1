// layer: core. Callback and channel ids: the decimal reader agrees with a plain reference, and
// channel id strings are the prefix and such a decimal.
#include <limits>
#include <optional>

#include "kestu/ipc/channel_id.hpp"
#include "kestu/ipc/decimal.hpp"
#include "target.hpp"

namespace {

// One leading plus sign is dropped before the digits, so "+7" reads as 7, while "+" alone, "++7"
// and an empty text give nothing.
std::optional<std::uint32_t> reference(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    // Testing after each digit keeps the value below 2^32 before the next multiplication, so 64
    // bits cannot overflow however long the text is. "4294967295" passes, "4294967296" stops at
    // its last digit, and leading zeros cost nothing.
    if (value > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

}  // namespace

KESTU_FUZZ_TARGET(decimal) {
  using kestu::fuzz::require;
  namespace ipc = kestu::ipc;
  const std::string_view text = kestu::fuzz::text(data);
  require(ipc::parse_u32_decimal(text) == reference(text), "the decimal agrees with the reference");

  auto channel = ipc::parse_javascript_channel_id(text);
  const bool prefixed = text.starts_with(ipc::kChannelIdPrefix);
  // A text that is the bare prefix leaves an empty rest, which the reference refuses.
  const auto id = prefixed ? reference(text.substr(ipc::kChannelIdPrefix.size())) : std::nullopt;
  require(channel.has_value() == id.has_value(), "a channel id is the prefix and a decimal");
  if (channel) require(channel->id == *id, "the channel id has the decimal's value");

  kestu::HttpHeaders headers{{std::string(ipc::kChannelIdHeader), std::string(text)}};
  const auto data_id = ipc::channel_data_id(headers);
  // Only an id that was read is compared; a header that yields none passes.
  if (data_id) require(data_id == reference(text), "the channel data id agrees with the reference");
}
