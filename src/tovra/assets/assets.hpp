#pragma once
// Tovra's own pages, compressed into the program when it is built (see assets.cmake).
#include "core/assets/embedded_assets.hpp"

namespace tovra {

const kestu::EmbeddedAssets& embedded_assets();

}  // namespace tovra
