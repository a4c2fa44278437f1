// layer: core. The postMessage text: a parsed message has a valid UTF-8 command and option
// headers that are valid HTTP, and a refusal becomes a script that is valid UTF-8 whatever
// bytes the refusal quotes.
#include "core/ipc/headers.hpp"
#include "core/ipc/message.hpp"
#include "target.hpp"
#include "util/utf8.hpp"

KESTU_FUZZ_TARGET(post_message) {
  using kestu::fuzz::require;
  namespace ipc = kestu::ipc;
  auto message = ipc::parse_message(kestu::fuzz::text(data));
  if (!message) {
    const std::string script = ipc::console_error_script(message.error());
    require(kestu::util::utf8::is_valid(script), "the refusal script is valid UTF-8");
    require(script.starts_with("console.error(\"") && script.ends_with("\")"), "the refusal is one string literal");
    return;
  }
  require(kestu::util::utf8::is_valid(message->cmd), "the command is valid UTF-8");
  require(kestu::util::utf8::is_valid(message->invoke_key), "the key is valid UTF-8");
  for (const auto& [name, value] : message->options.headers) {
    require(ipc::is_valid_header_name(name) && ipc::is_valid_header_value(value), "option headers are valid HTTP");
  }
  const bool fetch = message->cmd == ipc::kChannelFetchCommand;
  require(ipc::channel_allowed(message->cmd, message->options) ==
              (!fetch && !message->options.custom_protocol_ipc_blocked),
          "channels are used exactly when the page can fetch them");
}
