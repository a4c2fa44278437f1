#pragma once
// The pointer over a window: cursor, its position, pass-through, and the drags that move or
// resize the window. On the main thread, on a window that still has its native object.
#include <gtk/gtk.h>

#include "kestu/desktop/error.hpp"
#include "kestu/desktop/types.hpp"

namespace kestu::runtime {

void set_cursor_icon(GtkWindow* window, CursorIcon icon);
// Kept per window, so the icon chosen later still honours it.
void set_cursor_visible(GtkWindow* window, bool visible);
// Moves the pointer to a position relative to the window's client area.
void set_cursor_position(GtkWindow* window, const Position& position);
// True lets every pointer event fall through to what lies below the window.
void set_ignore_cursor_events(GtkWindow* window, bool ignore);
// Starts a move, or a resize from that edge, at the pointer; nothing when the pointer is not known.
void drag_window(GtkWindow* window);
void resize_drag_window(GtkWindow* window, ResizeDirection direction);
// The GDK edge a resize from that direction starts at.
[[nodiscard]] GdkWindowEdge window_edge(ResizeDirection direction);

// The CSS cursor name of a cursor kind; null for the default, which a window inherits.
[[nodiscard]] const char* css_cursor_name(CursorIcon icon);

}  // namespace kestu::runtime
