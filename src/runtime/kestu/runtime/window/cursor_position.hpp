#pragma once
// Where the pointer is, for the runtime's cursor-position request.
#include <gdk/gdk.h>

#include "kestu/desktop/types.hpp"
#include "kestu/desktop/error.hpp"

namespace kestu::runtime {

// The pointer position in physical pixels; FailedToGetCursorPosition when there is no pointer
// device or the display does not say where it is (Wayland).
[[nodiscard]] Result<PhysicalPosition<double>> cursor_position(GdkDisplay* display);

}  // namespace kestu::runtime
