#pragma once
// How one HTTP request of the ipc scheme becomes an InvokeRequest.
#include <expected>
#include <string>

#include "kestu/ipc/types.hpp"
#include "kestu/desktop/uri_scheme.hpp"

namespace kestu::ipc {

// Reads the command, content type, invoke key, origin, callback ids and body, in that order;
// the first failing step gives the error text the page receives.
[[nodiscard]] std::expected<InvokeRequest, std::string> parse_invoke_request(HttpRequest request);

}  // namespace kestu::ipc
