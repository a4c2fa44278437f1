#pragma once
// The postMessage path: the JSON text a page posts when the ipc scheme is unusable, and how
// an answer goes back to such a page.
#include <expected>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

#include "kestu/ipc/headers.hpp"
#include "kestu/ipc/types.hpp"

namespace kestu::ipc {

// The command whose answers are never sent through a channel: it is how channels are read.
inline constexpr std::string_view kChannelFetchCommand = "plugin:__KESTU_CHANNEL__|fetch";

struct RequestOptions {
  HttpHeaders headers;
  // Set by the page once its scheme path has failed; answers then avoid the scheme too.
  bool custom_protocol_ipc_blocked = false;
};

// One posted call. The text is a JSON object with these members, or an array of the six in
// this order: cmd, callback, error, payload, options, __KESTU_INVOKE_KEY__.
struct Message {
  std::string cmd;
  CallbackFn callback;
  CallbackFn error;
  nlohmann::json payload;
  RequestOptions options;
  std::string invoke_key;
};

// The error text is what the page's console shows.
[[nodiscard]] std::expected<Message, std::string> parse_message(std::string_view text);
// The same through a whole JSON document every time; what parse_message's shortcut must agree with.
[[nodiscard]] std::expected<Message, std::string> parse_message_fully(std::string_view text);

// "console.error(<text as a JSON string>)", the page's only notice of a message it got wrong.
[[nodiscard]] std::string console_error_script(std::string_view failure_text);

// Whether a success may go back through a channel: not for the channel fetch itself, and not
// when the page can no longer fetch over the scheme.
[[nodiscard]] bool channel_allowed(std::string_view command, const RequestOptions& options);

// What to do with one answer on the postMessage path.
struct EvaluateScript {
  std::string script;
  // False when the script carries JSON text handed over ready-made, which may not parse.
  bool joinable = true;
};
struct SendThroughChannel {
  // The success callback the channel is bound to.
  CallbackFn callback;
  InvokeResponseBody body;
};
using PostMessageAnswer = std::variant<EvaluateScript, SendThroughChannel>;

// Errors and small values become a callback script; objects, arrays and bytes go through a
// channel while that is allowed. A script that cannot be rendered becomes an error script
// for the error callback carrying the failure text.
[[nodiscard]] PostMessageAnswer post_message_answer(const InvokeResponse& response, bool channel_allowed,
                                                    CallbackFn success, CallbackFn error);

}  // namespace kestu::ipc
