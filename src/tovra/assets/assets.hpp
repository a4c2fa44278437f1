#pragma once
// Tovra's own pages, compressed into the program when it is built (kestu_add_application in CMakeLists.txt).
#include "kestu/assets/embedded_assets.hpp"

namespace tovra {

const kestu::EmbeddedAssets& embedded_assets();

}  // namespace tovra
