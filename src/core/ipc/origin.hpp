#pragma once
// Whether a calling page is the application's own (local) or anything else (remote). Access
// control, and whether it applies at all, depends on this answer.
#include <functional>
#include <set>
#include <string>

#include "util/url.hpp"

namespace kestu::ipc {

enum class OriginKind { Local, Remote };

// Local when the page is on kestu://localhost, when it can be written relative to the
// application URL (same scheme, host and port), or when its scheme is one of the custom
// schemes registered with the builder or by plugins (lower case, as URLs give schemes).
[[nodiscard]] OriginKind origin_kind(const util::Url& page, const util::Url& app_url,
                                     const std::set<std::string, std::less<>>& custom_schemes);

// The application URL when the configuration names no frontend URL.
inline constexpr const char* kDefaultAppUrl = "kestu://localhost";

}  // namespace kestu::ipc
