#include "kestu/ipc/channel_id.hpp"

#include <fmt/format.h>

#include "kestu/ipc/decimal.hpp"
#include "kestu/ipc/headers.hpp"

namespace kestu::ipc {

std::expected<JavaScriptChannelId, std::string> parse_javascript_channel_id(std::string_view text) {
  if (!text.starts_with(kChannelIdPrefix) || text.size() == kChannelIdPrefix.size()) {
    return std::unexpected("invalid channel string");
  }
  const auto id = parse_u32_decimal(text.substr(kChannelIdPrefix.size()));
  if (!id) return std::unexpected("invalid channel ID");
  return JavaScriptChannelId{*id};
}

Decoded<JavaScriptChannelId> decode_json(const nlohmann::json& value, DecodeTag<JavaScriptChannelId>) {
  auto text = decode<std::string>(value);
  if (!text) return std::unexpected(std::move(text.error()));
  auto id = parse_javascript_channel_id(*text);
  if (!id) {
    return std::unexpected(
        fmt::format("invalid channel value `{}`, expected a string in the `{}ID` format", *text, kChannelIdPrefix));
  }
  return *id;
}

std::optional<std::uint32_t> channel_data_id(const HttpHeaders& headers) {
  const std::string* value = find_header(headers, kChannelIdHeader);
  if (value == nullptr || !is_visible_ascii(*value)) return std::nullopt;
  return parse_u32_decimal(*value);
}

}  // namespace kestu::ipc
