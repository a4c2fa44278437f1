#pragma once
// The ids a page uses to name channels and parked data.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "kestu/ipc/json_decode.hpp"
#include "kestu/desktop/uri_scheme.hpp"

namespace kestu::ipc {

// A page callback that receives a stream of channel messages. Its text form, as the page
// channel object serialises itself, is "__CHANNEL__:" followed by the id in decimal.
struct JavaScriptChannelId {
  std::uint32_t id = 0;
  friend bool operator==(JavaScriptChannelId, JavaScriptChannelId) = default;
};

inline constexpr std::string_view kChannelIdPrefix = "__CHANNEL__:";

// "invalid channel string" for a wrong prefix or nothing after it, "invalid channel ID" when
// what follows the prefix is not an unsigned 32-bit decimal.
[[nodiscard]] std::expected<JavaScriptChannelId, std::string> parse_javascript_channel_id(std::string_view text);

// As a command argument: a string in the text form.
[[nodiscard]] Decoded<JavaScriptChannelId> decode_json(const nlohmann::json& value, DecodeTag<JavaScriptChannelId>);

// The data id a channel fetch names in "Kestu-Channel-Id": nothing when the header is missing,
// not text, or not an unsigned 32-bit decimal (the fetch then answers "missing channel id header").
[[nodiscard]] std::optional<std::uint32_t> channel_data_id(const HttpHeaders& headers);

inline constexpr std::string_view kChannelIdHeader = "Kestu-Channel-Id";

}  // namespace kestu::ipc
