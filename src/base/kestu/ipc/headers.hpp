#pragma once
// Header lists as both IPC paths carry them, and the byte rules that decide whether a header
// name or value may travel at all.
#include <string>
#include <string_view>

#include "kestu/desktop/uri_scheme.hpp"

namespace kestu::ipc {

// Header names compare without regard to ASCII case, as HTTP wants.
[[nodiscard]] bool equals_ignore_ascii_case(std::string_view a, std::string_view b);

// The value of the first header with this name, or nullptr.
[[nodiscard]] const std::string* find_header(const HttpHeaders& headers, std::string_view name);
// Replaces every header of that name by this one.
void set_header(HttpHeaders& headers, std::string name, std::string value);

// The page token: a random text the page's bridge makes when its document starts, keeps out
// of the page's reach, and sends with every call on both paths (see ChannelDataIpcQueue).
inline constexpr std::string_view kPageTokenHeader = "Kestu-Page-Token";
// The call's page token, or empty when it sent none (or one that is not text).
[[nodiscard]] std::string_view page_token(const HttpHeaders& headers);

// RFC 7230 token: one or more of the "tchar" set.
[[nodiscard]] bool is_valid_header_name(std::string_view name);
// RFC 7230 field-value bytes: visible ASCII, space, tab and obs-text (0x80-0xFF); no other
// control byte, so a value can never split a header line.
[[nodiscard]] bool is_valid_header_value(std::string_view value);
// What a header value must be before it is read as text: visible ASCII, space or tab.
[[nodiscard]] bool is_visible_ascii(std::string_view value);

}  // namespace kestu::ipc
