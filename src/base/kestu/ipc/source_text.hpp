#pragma once
// Finding one argument's text inside the JSON text a call arrived as, for the arguments that
// are judged as the page wrote them. Nothing is scanned unless such an argument asks.
#include <optional>
#include <string_view>

#include "kestu/ipc/types.hpp"

namespace kestu::ipc {

// The text of the member `key` of the JSON object in `object`: the last one of a repeated
// key, the one the parsed value keeps. Nothing when the text is not an object or lacks the
// member. The text has been parsed already, so it is valid JSON.
[[nodiscard]] std::optional<std::string_view> member_text(std::string_view object, std::string_view key);

// The text of the argument `key` of a call that arrived as text; nothing for a body built
// natively or a member that is not there.
[[nodiscard]] std::optional<std::string_view> argument_text(const InvokeBody& body, std::string_view key);

}  // namespace kestu::ipc
