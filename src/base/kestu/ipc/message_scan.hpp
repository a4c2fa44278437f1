#pragma once
// A shortcut for the posted call the page's bridge writes on every call over postMessage:
// one object of the six members, plain strings and numbers, options as the bridge sets them.
// Anything else, right or wrong, is left to the general parser, which alone words errors.
#include <optional>
#include <string_view>

#include "kestu/ipc/message.hpp"

namespace kestu::ipc {

// The message, or nothing when the text is not of that shape (the payload is parsed in full).
[[nodiscard]] std::optional<Message> scan_plain_message(std::string_view text);

}  // namespace kestu::ipc
