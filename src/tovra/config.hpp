#pragma once
// Tovra's own configuration and package description, as compiled into the program.
#include "kestu/config/config.hpp"
#include "kestu/config/package_info.hpp"
#include "kestu/util/error.hpp"

namespace tovra {

[[nodiscard]] kestu::Config make_config();

// Fails only if the version text stops being a semantic version, which start-up treats
// as fatal.
[[nodiscard]] kestu::util::Result<kestu::PackageInfo> make_package_info();

}  // namespace tovra
