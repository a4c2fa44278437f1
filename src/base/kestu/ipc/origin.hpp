#pragma once
// Whether a calling page is the application's own (local) or anything else (remote). Access
// control, and whether it applies at all, depends on this answer.
#include <functional>
#include <set>
#include <string>
#include <string_view>

#include "kestu/util/url.hpp"

namespace kestu::ipc {

enum class OriginKind { Local, Remote };

// Local when the page is on kestu://localhost, when it can be written relative to the
// application URL (same scheme, host and port), or when its scheme is one of the custom
// schemes registered with the builder or by plugins (lower case, as URLs give schemes).
[[nodiscard]] OriginKind origin_kind(const util::Url& page, const util::Url& app_url,
                                     const std::set<std::string, std::less<>>& custom_schemes);
// The same, asking `is_custom_scheme` only when the first two rules fail, so that a caller
// whose scheme table sits behind a lock holds it for that one lookup.
[[nodiscard]] OriginKind origin_kind(const util::Url& page, const util::Url& app_url,
                                     const std::function<bool(std::string_view)>& is_custom_scheme);

// The application URL when the configuration names no frontend URL.
inline constexpr const char* kDefaultAppUrl = "kestu://localhost";

}  // namespace kestu::ipc
