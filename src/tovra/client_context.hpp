#pragma once
#include <optional>

#include "kestu/config/context.hpp"

namespace tovra {

// Tovra's context: configuration, package information, assets, icon, access table and the
// global API scripts. Runs on the context thread; absent when a part cannot be built.
std::optional<kestu::Context> make_context();

}  // namespace tovra
