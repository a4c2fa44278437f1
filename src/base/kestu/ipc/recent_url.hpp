#pragma once

#include <string_view>

#include "kestu/util/url.hpp"

namespace kestu::ipc {

// Parsing a URL costs more than the rest of a call's checks, and every call of a page brings
// the same address and Origin; so the last text parsed on each thread is kept with its result.
[[nodiscard]] util::Result<util::Url> parse_recent_url(std::string_view text);

}  // namespace kestu::ipc
