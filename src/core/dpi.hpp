#pragma once
// Kept for includes that predate the move of the runtime's geometry into core/runtime/dpi.hpp.
#include "core/runtime/dpi.hpp"
