#pragma once
// The address of the offline page carried in the program: what happened, the page to go back
// to and the seconds until the next try travel in its query, so the page needs no command.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "kestu/desktop/load_trouble.hpp"

namespace tovra {

// "network", "certificate", "server", "restarting" or "crashed".
[[nodiscard]] std::string_view offline_reason(kestu::runtime::LoadTrouble::Kind kind, bool reloading);

// kestu://localhost/offline.html?reason=..&detail=..&url=..[&next=<seconds>]; without `next`
// the page waits for the Retry button.
[[nodiscard]] std::string offline_page_url(std::string_view reason, std::string_view detail, std::string_view target,
                                           std::optional<std::chrono::seconds> next);

// The offline page itself, whatever its query.
[[nodiscard]] bool is_offline_page(std::string_view url);

// Pages worth coming back to: the service's, over http or https.
[[nodiscard]] bool is_web_page(std::string_view url);

}  // namespace tovra
