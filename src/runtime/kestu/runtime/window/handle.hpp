#pragma once
// The native handle a window offers to other programs.
#include <gtk/gtk.h>

#include <cstdint>

#include "kestu/desktop/error.hpp"
#include "kestu/desktop/types.hpp"

namespace kestu::runtime {

// The X11 window id; FailedToSendMessage when the window has no native
// surface yet or lives on another windowing system, where no integer handle exists.
[[nodiscard]] Result<std::uint64_t> raw_window_handle(GtkWindow* window);

}  // namespace kestu::runtime
