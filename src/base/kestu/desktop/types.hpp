#pragma once
// Plain values that cross between the runtime and the rest of the framework.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kestu/desktop/dpi.hpp"
#include "kestu/util/task/oneshot.hpp"

namespace kestu::runtime {

using WindowId = std::uint32_t;
using WebviewId = std::uint32_t;
using WindowEventId = std::uint32_t;
using WebviewEventId = std::uint32_t;

// A reply channel of a request that returns a value.
template <class T>
using Reply = util::oneshot::Sender<T>;

enum class Theme : std::uint8_t { Light, Dark };

struct Monitor {
  std::optional<std::string> name;
  PhysicalSize<std::uint32_t> size;
  PhysicalPosition<std::int32_t> position;
  double scale_factor = 1.0;
  struct WorkArea {
    PhysicalPosition<std::int32_t> position;
    PhysicalSize<std::uint32_t> size;
  } work_area;
};

struct Icon {
  std::vector<std::uint8_t> rgba;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

enum class UserAttentionType : std::uint8_t { Critical, Informational };

enum class ResizeDirection : std::uint8_t { East, North, NorthEast, NorthWest, South, SouthEast, SouthWest, West };

enum class CursorIcon : std::uint8_t {
  Default, Crosshair, Hand, Arrow, Move, Text, Wait, Help, Progress, NotAllowed, ContextMenu, Cell,
  VerticalText, Alias, Copy, NoDrop, Grab, Grabbing, AllScroll, ZoomIn, ZoomOut, EResize, NResize,
  NeResize, NwResize, SResize, SeResize, SwResize, WResize, EwResize, NsResize, NeswResize, NwseResize,
  ColResize, RowResize,
};

enum class ProgressBarStatus : std::uint8_t { None, Normal, Indeterminate, Paused, Error };
struct ProgressBarState {
  std::optional<ProgressBarStatus> status;
  std::optional<std::uint64_t> progress;
  std::optional<std::string> desktop_filename;
  friend bool operator==(const ProgressBarState&, const ProgressBarState&) = default;
};

struct Color {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
  friend bool operator==(const Color&, const Color&) = default;
};

// One length in logical or physical pixels; each limit of the constraints carries its own unit.
struct PixelUnit {
  double value = 0;
  bool physical = false;

  // The length in logical pixels at the given scale factor.
  [[nodiscard]] double to_logical(double scale) const { return physical ? value / scale : value; }
  friend bool operator==(const PixelUnit&, const PixelUnit&) = default;
};

struct WindowSizeConstraints {
  std::optional<PixelUnit> min_width, min_height, max_width, max_height;
  friend bool operator==(const WindowSizeConstraints&, const WindowSizeConstraints&) = default;
};

// A drag-and-drop event over a window's content, positions in physical pixels.
struct DragDropEvent {
  enum class Kind : std::uint8_t { Enter, Over, Drop, Leave } kind;
  std::vector<std::string> paths;  // enter and drop only
  PhysicalPosition<double> position;
};

struct Cookie {
  std::string name, value, domain, path;
  std::optional<std::int64_t> expires;  // seconds since the epoch; absent for a session cookie
  bool secure = false, http_only = false;
  std::optional<std::string> same_site;
};

}  // namespace kestu::runtime
