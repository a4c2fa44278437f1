#pragma once
// The framework's own version, a semantic version answered to pages by `kestu_version`.
#include <string_view>

namespace kestu {

inline constexpr std::string_view kKestuVersion = "0.1.0";

}  // namespace kestu
