#pragma once
// The places of the service a start may name: `tovra://<path>` (what the desktop hands over for
// the scheme the desktop entry declares) and `https://<service host>/<path>`. Either becomes the
// service page to open; any other address is no place of the client's.
#include <expected>
#include <string>
#include <string_view>

namespace tovra {

// The https address of the service page `argument` names, or why it names none (a sentence
// for standard error). `service_host` is "host" or "host:port", as the build sets it.
[[nodiscard]] std::expected<std::string, std::string> deep_link_target(std::string_view argument,
                                                                       std::string_view service_host);

}  // namespace tovra
