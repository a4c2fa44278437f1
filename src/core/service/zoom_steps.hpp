#pragma once
// The zoom levels Ctrl+plus and Ctrl+minus step through, as desktop browsers have them.
namespace kestu::service {

enum class ZoomKey { In, Out, Reset };

[[nodiscard]] double next_zoom_level(double current, ZoomKey key);

}  // namespace kestu::service
