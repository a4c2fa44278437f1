#pragma once
// The window requests that take more than one GTK call: pointer, appearance and launcher.
// All run on the main thread, on a window that still has its native object.
#include <gtk/gtk.h>

#include <optional>
#include <string>

#include "kestu/desktop/error.hpp"
#include "kestu/desktop/types.hpp"

namespace kestu::runtime {

// Pointer (window_pointer.cpp).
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

// Appearance (window_appearance.cpp).
void set_window_icon(GtkWindow* window, const Icon& icon);
// The window's own background, not its web view's; absent removes the colour set before.
void set_background_color(GtkWindow* window, const std::optional<Color>& color);

// The X11 window id (window_handle.cpp); FailedToSendMessage when the window has no native
// surface yet or lives on another windowing system, where no integer handle exists.
[[nodiscard]] Result<std::uint64_t> raw_window_handle(GtkWindow* window);

// Launcher entry over D-Bus (window_launcher.cpp).
void set_badge_count(const std::optional<std::int64_t>& count, const std::optional<std::string>& desktop_filename);
// Sent to the launcher entry the state names; nothing without one.
void set_progress_bar(const ProgressBarState& state);
// Count and urgency in one launcher update, as a page's unread marker sets them.
void set_unread_badge(const std::optional<std::int64_t>& count, bool urgent, const std::string& desktop_filename);

}  // namespace kestu::runtime
