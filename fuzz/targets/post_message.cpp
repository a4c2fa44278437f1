// layer: core. The postMessage text: a parsed message has a valid UTF-8 command and option
// headers that are valid HTTP, a refusal becomes a script that is valid UTF-8 whatever bytes
// the refusal quotes, and the shortcut for the bridge's own shape reads exactly what the
// general parser reads (or leaves the text to it).
#include "kestu/ipc/headers.hpp"
#include "kestu/ipc/message.hpp"
#include "kestu/ipc/message_scan.hpp"
#include "target.hpp"
#include "kestu/util/utf8.hpp"

KESTU_FUZZ_TARGET(post_message) {
  using kestu::fuzz::require;
  namespace ipc = kestu::ipc;
  auto message = ipc::parse_message(kestu::fuzz::text(data));
  if (auto plain = ipc::scan_plain_message(kestu::fuzz::text(data))) {
    auto full = ipc::parse_message_fully(kestu::fuzz::text(data));
    require(full.has_value(), "what the shortcut takes, the general parser takes");
    require(plain->cmd == full->cmd && plain->callback == full->callback && plain->error == full->error &&
                plain->payload == full->payload && plain->options.headers == full->options.headers &&
                plain->options.custom_protocol_ipc_blocked == full->options.custom_protocol_ipc_blocked &&
                plain->invoke_key == full->invoke_key,
            "the shortcut reads the message as the general parser does");
  }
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
