#pragma once
// Sizes, positions, size limits and centring of native windows. Requests speak physical
// pixels (or say that they are logical); GTK speaks logical ones, so every value crosses
// the window's scale factor here and nowhere else.
#include <gtk/gtk.h>

#include <optional>

#include "kestu/desktop/error.hpp"
#include "kestu/desktop/types.hpp"
#include "kestu/runtime/window/extras.hpp"

namespace kestu::runtime {

// GTK's integer scale factor of the window, at least 1.
[[nodiscard]] double window_scale_factor(GtkWindow* window);

// Replaces all four limits at once and remembers them, so that a later change of one side
// keeps the others. Window creation should set its configured limits through this too.
void apply_size_limits(GtkWindow* window, const SizeLimits& limits);

// Sizes and positions in either unit, converted at the window's scale; absent limits are removed, the others kept.
void set_inner_size(GtkWindow* window, const Size& size);
void set_min_size(GtkWindow* window, const std::optional<Size>& size);
void set_max_size(GtkWindow* window, const std::optional<Size>& size);
void set_size_constraints(GtkWindow* window, const WindowSizeConstraints& constraints);
void set_outer_position(GtkWindow* window, const Position& position);

// Centres the window on the monitor that holds it (the primary one before it is shown).
void center_window(GtkWindow* window);

// Client-area and frame geometry in physical pixels; positions need the native window.
[[nodiscard]] Result<PhysicalPosition<std::int32_t>> inner_position(GtkWindow* window);
// FailedToSendMessage while the window has no native surface; the sizes never fail.
[[nodiscard]] Result<PhysicalPosition<std::int32_t>> outer_position(GtkWindow* window);
[[nodiscard]] PhysicalSize<std::uint32_t> inner_size(GtkWindow* window);
[[nodiscard]] PhysicalSize<std::uint32_t> outer_size(GtkWindow* window);

}  // namespace kestu::runtime
