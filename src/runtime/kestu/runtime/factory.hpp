#pragma once
// The GTK runtime as the application builder asks for it; no GTK types cross this header.
#include "kestu/desktop/runtime.hpp"

namespace kestu::runtime {

// What Builder::runtime takes: the GTK runtime, made on the thread that builds the application.
[[nodiscard]] RuntimeFactory desktop_runtime();

}  // namespace kestu::runtime
