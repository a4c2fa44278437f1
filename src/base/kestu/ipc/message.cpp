/*
 * Turns the text a page posted into a Message, and the answer to a call into a script or a channel
 * send. Parsing tries the quick scan first and falls back to a whole JSON document, whose members,
 * found by name or by position, go into one table of six pointers that is then checked and decoded
 * in order. Decoding failures travel back as text, each naming its member. The answer side picks
 * its route from the kind of body and from whether a channel is allowed.
 */
#include "kestu/ipc/message.hpp"

#include <array>

#include <fmt/format.h>

#include "kestu/ipc/format_callback.hpp"
#include "kestu/ipc/json_decode.hpp"
#include "kestu/ipc/message_scan.hpp"

namespace kestu::ipc {

namespace {

using Json = nlohmann::json;

// The positions matter twice: they are the order of the array form, and build_message reaches the
// members by these indexes. Reordering this table means changing both.
constexpr std::array<std::string_view, 6> kMemberOrder = {"cmd",     "callback", "error",
                                                          "payload", "options",  "__KESTU_INVOKE_KEY__"};

template <class T>
std::expected<T, std::string> member(const Json& value, std::string_view name) {
  auto decoded = decode<T>(value);
  if (!decoded) return std::unexpected(fmt::format("{} for `{}`", decoded.error(), name));
  return decoded;
}

std::expected<CallbackFn, std::string> callback_member(const Json& value, std::string_view name) {
  auto id = member<std::uint32_t>(value, name);
  if (!id) return std::unexpected(std::move(id.error()));
  return CallbackFn{*id};
}

std::expected<RequestOptions, std::string> options_member(const Json& value) {
  RequestOptions options;
  // Absent and null options both arrive here as null and give the defaults: no headers, scheme not
  // blocked.
  if (value.is_null()) return options;
  if (!value.is_object()) return std::unexpected(fmt::format("{} for `options`", invalid_type(value, "a map")));
  if (auto it = value.find("headers"); it != value.end()) {
    auto headers = member<std::map<std::string, std::string>>(*it, "headers");
    if (!headers) return std::unexpected(std::move(headers.error()));
    for (auto& [name, text] : *headers) {
      // One bad header refuses the whole message instead of being dropped from it.
      if (!is_valid_header_name(name) || !is_valid_header_value(text)) {
        return std::unexpected(fmt::format("invalid header `{}` `{}`", name, text));
      }
      // The name is a map key and so const, which is why it is copied while the text can be moved.
      options.headers.emplace_back(name, std::move(text));
    }
  }
  if (auto it = value.find("customProtocolIpcBlocked"); it != value.end()) {
    auto blocked = member<bool>(*it, "customProtocolIpcBlocked");
    if (!blocked) return std::unexpected(std::move(blocked.error()));
    options.custom_protocol_ipc_blocked = *blocked;
  }
  return options;
}

// The six members in table order; options may be null (absent in the object form).
std::expected<Message, std::string> build_message(const std::array<Json*, 6>& members) {
  static const Json kNull;
  // Presence is checked for all members before one is decoded, so `{"cmd":5}` reports the missing
  // `callback`, not the wrong type of `cmd`. Only options may still be null after this loop, which
  // is what allows the plain dereferences below.
  for (std::size_t i = 0; i < members.size(); ++i) {
    if (members[i] == nullptr && kMemberOrder[i] != "options") {
      return std::unexpected(fmt::format("missing field `{}`", kMemberOrder[i]));
    }
  }
  auto cmd = member<std::string>(*members[0], "cmd");
  if (!cmd) return std::unexpected(std::move(cmd.error()));
  auto callback = callback_member(*members[1], "callback");
  if (!callback) return std::unexpected(std::move(callback.error()));
  auto error = callback_member(*members[2], "error");
  if (!error) return std::unexpected(std::move(error.error()));
  auto options = options_member(members[4] != nullptr ? *members[4] : kNull);
  if (!options) return std::unexpected(std::move(options.error()));
  auto key = member<std::string>(*members[5], "__KESTU_INVOKE_KEY__");
  if (!key) return std::unexpected(std::move(key.error()));
  // The payload is moved out of the caller's document, hence the non-const pointers. It is not
  // type-checked: an explicit JSON null counts as present.
  return Message{std::move(*cmd), *callback, *error, std::move(*members[3]), std::move(*options), std::move(*key)};
}

}  // namespace

std::expected<Message, std::string> parse_message(std::string_view text) {
  // The bridge's own messages need no document of their own: building one was most of a call.
  if (auto plain = scan_plain_message(text)) return std::move(*plain);
  return parse_message_fully(text);
}

std::expected<Message, std::string> parse_message_fully(std::string_view text) {
  Json value;
  try {
    value = Json::parse(text);
  } catch (const Json::exception& e) {
    return std::unexpected(std::string(e.what()));
  }
  // Null marks a member that was not found. The others point into `value`, which must stay alive
  // and unchanged until build_message returns.
  std::array<Json*, 6> members{};
  if (value.is_object()) {
    for (std::size_t i = 0; i < members.size(); ++i) {
      if (auto it = value.find(kMemberOrder[i]); it != value.end()) members[i] = &*it;
    }
  } else if (value.is_array()) {
    // Without names only the position tells members apart, so options cannot be left out here:
    // five elements fail with "invalid length 5", while a null in fifth place is accepted.
    if (value.size() != members.size()) {
      return std::unexpected(fmt::format("invalid length {}, expected an array of {} elements", value.size(),
                                         members.size()));
    }
    for (std::size_t i = 0; i < members.size(); ++i) members[i] = &value[i];
  } else {
    return std::unexpected(invalid_type(value, "a message object or array"));
  }
  return build_message(members);
}

std::string console_error_script(std::string_view failure_text) {
  // Replacement, not refusal: the failure text may quote bytes the page sent.
  const Json text = std::string(failure_text);
  // The default error handler would throw on invalid UTF-8; this one writes a replacement
  // character instead.
  return fmt::format("console.error({})", text.dump(-1, ' ', false, Json::error_handler_t::replace));
}

bool channel_allowed(std::string_view command, const RequestOptions& options) {
  return command != kChannelFetchCommand && !options.custom_protocol_ipc_blocked;
}

PostMessageAnswer post_message_answer(const InvokeResponse& response, bool channel_allowed, CallbackFn success,
                                      CallbackFn error) {
  Result<std::string> script;
  if (!response.is_ok()) {
    script = format_result(std::unexpected(response.error()), success, error);
  } else if (const auto& body = response.body(); body.is_raw()) {
    if (channel_allowed) return SendThroughChannel{success, body};
    script = format_result(Json(body.bytes()), success, error);
  } else {
    const auto& text = body.json_text();
    // Only the first character is looked at: `{"a":1}` takes the channel, while `12` or `"x"`
    // becomes a script. The empty check must come first, since front() needs at least one
    // character.
    if (channel_allowed && !text.empty() && (text.front() == '{' || text.front() == '[')) {
      return SendThroughChannel{success, body};
    }
    script = format_result_raw(text, success, error);
    // Returned here because this text was never parsed, so whether the script is joinable has to
    // come from the body. The shared return below would leave it at true.
    if (script) return EvaluateScript{std::move(*script), body.is_script_safe()};
  }
  if (script) return EvaluateScript{std::move(*script)};
  // Rendering failed, so the error callback gets the reason. If that cannot be rendered either, it
  // gets a literal null, so the page still hears of the failure.
  auto fallback = format(error, script.error().message());
  return EvaluateScript{fallback ? std::move(*fallback) : format_raw_js(error, "null")};
}

}  // namespace kestu::ipc
