#pragma once
// Where the pointer is, for the runtime's cursor-position request.
#include <gdk/gdk.h>

#include "core/runtime/types.hpp"
#include "core/runtime/error.hpp"

namespace kestu::runtime {

// The pointer position in physical pixels; an error when there is no pointer device.
[[nodiscard]] Result<PhysicalPosition<double>> cursor_position(GdkDisplay* display);

}  // namespace kestu::runtime
