// Window labels, and where a new window goes and how large it may be.
#include <gtest/gtest.h>

#include <limits>

#include "kestu/desktop/placement.hpp"

namespace kestu::runtime {
namespace {

// Runs tables of inputs through the label check, the centring of a new window, the size its
// attributes ask for and the cut to a monitor's work area. Window sizes are physical pixels while
// work areas are logical, so the placement tables carry a scale and expect physical results. In
// the label table, letters and digits of several scripts pass, while spaces, symbols and malformed
// bytes fail. A failing row is named by its trace, and the rows after it still run.
TEST(WindowLabel, Validity) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"main", true},
      {"", true},
      {"Settings-2/tab:a_b", true},
      {"-/:_", true},
      {"\xD0\x9E\xD0\xBA\xD0\xBD\xD0\xBE", true},          // Cyrillic
      {"\xE7\xAA\x97\xE5\x8F\xA3", true},                  // CJK
      {"\xCE\xB1\xCE\xB2\xCE\xB3", true},                  // Greek
      {"win\xD9\xA3", true},                               // Arabic-Indic digit three
      {"\xE0\xA5\xA7\xE0\xA5\xA8", true},                  // Devanagari digits
      {"x\xC2\xB2", true},                                 // superscript two, a number
      {"a b", false},
      {"a.b", false},
      {"main ", false},
      {"tab\there", false},
      {"a@b", false},
      {"a#b", false},
      {"smile\xF0\x9F\x98\x80", false},                    // emoji: a symbol
      {"\xC2\xA0", false},                                 // no-break space
      {"bad\xFF", false},                                  // not UTF-8
  };
  for (const auto& [label, valid] : cases) {
    SCOPED_TRACE(label);
    EXPECT_EQ(is_label_valid(label), valid);
  }
}

TEST(WindowPlacement, CenterPosition) {
  struct Case {
    const char* name;
    PhysicalSize<std::uint32_t> window;
    LogicalWorkArea area;
    int scale;
    PhysicalPosition<std::int32_t> expected;
  };
  constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
  // The area is scaled before the window is centred in it. At scale 2 the area starts at y 54 and
  // is 3840 x 2106, so a 2400 x 1640 window lands at x (3840 - 2400) / 2 = 720 and y 54 + (2106 -
  // 1640) / 2 = 287. In the last row the scaled origin is twice kMax, which must clamp and not
  // wrap to a negative position.
  const std::vector<Case> cases = {
      {"tovra window, scale 1", {1200, 820}, {0, 27, 1920, 1053}, 1, {360, 143}},
      // (1053 - 1200) / 2 truncates toward zero: -73, not -74.
      {"larger than the work area", {2000, 1200}, {0, 27, 1920, 1053}, 1, {-40, -46}},
      {"scale 2", {2400, 1640}, {0, 27, 1920, 1053}, 2, {720, 287}},
      {"second monitor to the right", {800, 600}, {1920, 0, 1280, 1024}, 1, {2160, 212}},
      {"monitor left of the origin", {800, 600}, {-1280, 0, 1280, 1024}, 1, {-1040, 212}},
      {"exactly the work area", {1920, 1053}, {0, 27, 1920, 1053}, 1, {0, 27}},
      {"origin clamped to the i32 range", {0, 0}, {kMax, 0, 0, 0}, 2, {kMax, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(calculate_window_center_position(c.window, c.area, c.scale), c.expected);
  }
}

TEST(WindowPlacement, RequestedPhysicalSize) {
  struct Case {
    const char* name;
    WindowAttributes attrs;
    int scale;
    PhysicalSize<std::uint32_t> expected;
  };
  auto sized = [](double w, double h) {
    WindowAttributes a;
    a.inner_size = LogicalSize{w, h};
    return a;
  };
  // The callback sets just the limits a row is about, so the others stay as a default
  // WindowAttributes has them.
  auto with_limits = [&](double w, double h, auto apply) {
    WindowAttributes a = sized(w, h);
    apply(a);
    return a;
  };
  // Limits are logical, like the size: at scale 2 a maximum of 1000 x 900 allows 2000 x 1800. The
  // fallback of 800 x 600 is already physical and stays the same at scale 2. Width and height are
  // limited independently.
  const std::vector<Case> cases = {
      {"no size counts as 800 x 600", WindowAttributes{}, 2, {800, 600}},
      {"logical size, scale 1", sized(1200, 820), 1, {1200, 820}},
      {"logical size, scale 2", sized(1200, 820), 2, {2400, 1640}},
      {"rounded", sized(100.4, 100.5), 1, {100, 101}},
      {"raised to the minimum",
       with_limits(100, 100, [](WindowAttributes& a) { a.min_width = 300; a.min_height = 200; }), 1, {300, 200}},
      {"lowered to the maximum",
       with_limits(5000, 5000, [](WindowAttributes& a) { a.max_width = 1000; a.max_height = 900; }), 2,
       {2000, 1800}},
      {"one side limited",
       with_limits(500, 500, [](WindowAttributes& a) { a.max_width = 400; a.min_height = 600; }), 1, {400, 600}},
      {"limited to u32", sized(1e12, 1), 1, {std::numeric_limits<std::uint32_t>::max(), 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(requested_physical_size(c.attrs, c.scale), c.expected);
  }
}

TEST(WindowPlacement, LimitToWorkArea) {
  struct Case {
    const char* name;
    PhysicalSize<std::uint32_t> size;
    int scale;
    PreventOverflow prevent;
    PhysicalSize<std::uint32_t> expected;
  };
  const LogicalWorkArea area{0, 27, 1920, 1053};
  const PreventOverflow no_margin{};
  const PreventOverflow physical_margin{Size{PhysicalSize<std::uint32_t>{100, 50}}};
  const PreventOverflow logical_margin{Size{LogicalSize{10, 10}}};
  // The margin comes off each dimension once, not once per side. A logical margin is scaled with
  // the area, (1920 - 10) * 2 = 3820, while a physical one is taken off after scaling, 1920 * 2 -
  // 100 = 3740. The area's origin plays no part in the limit.
  const std::vector<Case> cases = {
      {"fits: unchanged", {1200, 820}, 1, no_margin, {1200, 820}},
      {"too large, no margin", {2000, 1200}, 1, no_margin, {1920, 1053}},
      {"only the width too large", {2000, 800}, 1, no_margin, {1920, 800}},
      {"physical margin", {2000, 1200}, 1, physical_margin, {1820, 1003}},
      {"fits inside the margin", {1820, 1003}, 1, physical_margin, {1820, 1003}},
      {"logical margin scales with the monitor", {4000, 3000}, 2, logical_margin, {3820, 2086}},
      {"physical margin does not scale", {4000, 3000}, 2, physical_margin, {3740, 2056}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(limit_to_work_area(c.size, area, c.scale, c.prevent), c.expected);
  }
}

}  // namespace
}  // namespace kestu::runtime
