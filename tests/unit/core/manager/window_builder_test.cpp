// Window attributes from a configuration entry, the parent lookup and window preparation.
#include <gtest/gtest.h>

#include "support/app_handle.hpp"
#include "kestu/manager/window_attach.hpp"
#include "kestu/manager/window_builder.hpp"

namespace kestu {
namespace {

TEST(WindowAttributesFromConfig, CopiesTheWindowFields) {
  WindowConfig c;
  c.title = "Tovra";
  c.width = 1200;
  c.height = 820;
  c.min_width = 400;
  c.max_height = 2000;
  c.resizable = false;
  c.maximizable = false;
  c.minimizable = false;
  c.closable = false;
  c.focus = false;
  c.focusable = false;
  c.transparent = true;
  c.maximized = true;
  c.visible = false;
  c.decorations = false;
  c.always_on_top = true;
  c.always_on_bottom = true;
  c.visible_on_all_workspaces = true;
  c.content_protected = true;
  c.skip_taskbar = true;
  c.center = true;
  c.fullscreen = true;
  c.theme = Theme::Dark;
  c.background_color = Color{1, 2, 3, 4};

  const runtime::WindowAttributes a = window_attributes_from_config(c);
  EXPECT_EQ(a.title, "Tovra");
  EXPECT_EQ(a.inner_size, (runtime::LogicalSize{1200, 820}));
  EXPECT_EQ(a.min_width, 400);
  // Minimum and maximum sizes are copied per dimension, so setting min_width alone leaves the
  // minimum height unset.
  EXPECT_EQ(a.min_height, std::nullopt);
  EXPECT_EQ(a.max_height, 2000);
  // Each entry is true when the attribute has its expected value. Flags configured as false are
  // negated, so one loop can check the whole list and name the one that failed.
  const std::vector<std::pair<const char*, bool>> flags = {
      {"resizable", !a.resizable},
      {"maximizable", !a.maximizable},
      {"minimizable", !a.minimizable},
      {"closable", !a.closable},
      {"focus", !a.focused},
      {"focusable", !a.focusable},
      {"transparent", a.transparent},
      {"maximized", a.maximized},
      {"visible", !a.visible},
      {"decorations", !a.decorations},
      {"alwaysOnTop", a.always_on_top},
      {"visibleOnAllWorkspaces", a.visible_on_all_workspaces},
      {"contentProtected", a.content_protected},
      {"skipTaskbar", a.skip_taskbar},
      {"center", a.center},
      {"fullscreen", a.fullscreen},
      // Not applied to windows on this platform.
      {"alwaysOnBottom", !a.always_on_bottom},
  };
  for (const auto& [name, copied] : flags) EXPECT_TRUE(copied) << name;
  EXPECT_EQ(a.theme, runtime::Theme::Dark);
  EXPECT_EQ(a.background_color, (runtime::Color{1, 2, 3, 4}));
  // Neither the coordinates nor the overflow setting was configured, so both must stay absent
  // rather than turn into zeros.
  EXPECT_EQ(a.position, std::nullopt);
  EXPECT_EQ(a.prevent_overflow.has_value(), false);
}

TEST(WindowAttributesFromConfig, PositionNeedsBothCoordinates) {
  struct Case {
    std::optional<double> x, y;
    std::optional<runtime::LogicalPosition> expected;
  };
  // A lone coordinate is dropped, not completed with 0. The pair 0, 0 is a real position: what
  // counts is whether the values are present, not whether they are nonzero.
  const std::vector<Case> cases = {
      {std::nullopt, std::nullopt, std::nullopt},
      {10, std::nullopt, std::nullopt},
      {std::nullopt, 20, std::nullopt},
      {10, 20, runtime::LogicalPosition{10, 20}},
      {0, 0, runtime::LogicalPosition{0, 0}},
  };
  for (const auto& c : cases) {
    WindowConfig config;
    config.x = c.x;
    config.y = c.y;
    EXPECT_EQ(window_attributes_from_config(config).position, c.expected);
  }
}

TEST(WindowAttributesFromConfig, PreventOverflow) {
  struct Case {
    const char* name;
    std::optional<PreventOverflow> config;
    std::optional<runtime::PhysicalSize<std::uint32_t>> margin;  // absent: no limit
  };
  // `false` behaves like an absent setting, whereas `true` switches the limit on with a margin of
  // 0 by 0. An empty optional and a zero margin therefore mean different things.
  const std::vector<Case> cases = {
      {"absent", std::nullopt, std::nullopt},
      {"false", PreventOverflow{false}, std::nullopt},
      {"true: no margin", PreventOverflow{true}, runtime::PhysicalSize<std::uint32_t>{0, 0}},
      {"margin in physical pixels", PreventOverflow{PreventOverflowMargin{30, 40}},
       runtime::PhysicalSize<std::uint32_t>{30, 40}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WindowConfig config;
    config.prevent_overflow = c.config;
    const auto prevent = window_attributes_from_config(config).prevent_overflow;
    ASSERT_EQ(prevent.has_value(), c.margin.has_value());
    if (prevent) {
      // A physical margin stays the same at every scale.
      EXPECT_EQ(prevent->margin.to_physical(2.0), *c.margin);
    }
  }
}

// The parent is looked up by label in from_config, before build is called. The same child
// configuration fails while "main" does not exist and succeeds once that window has been built, so
// parents must be created first.
TEST(WindowBuilderFromConfig, ParentMustBeRegistered) {
  testing::TestApp app;
  WindowConfig child;
  child.label = "child";
  child.parent = "main";

  auto missing = WindowBuilder::from_config(app.handle, child);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind(), ErrorKind::WindowNotFound);
  EXPECT_EQ(missing.error().message(), "window not found");

  ASSERT_TRUE(WindowBuilder(app.handle, "main").build());
  auto builder = WindowBuilder::from_config(app.handle, child);
  ASSERT_TRUE(builder) << builder.error().message();
  EXPECT_EQ(builder->label(), "child");
  // The attributes hold the runtime's window id for the parent, not its label.
  EXPECT_EQ(builder->attributes().parent, app.handle.get_window("main")->dispatcher().window_id());
}

TEST(PrepareWindow, DefaultIconAndDuplicateLabels) {
  // Pixels take four bytes each, so a 2 by 2 icon needs 16 bytes. `bad` claims that size with only
  // 3 bytes, which is what makes it invalid. The two valid icons differ in width so that the
  // result shows which one was used.
  const runtime::Icon good{std::vector<std::uint8_t>(2 * 2 * 4, 0xff), 2, 2};
  const runtime::Icon own{std::vector<std::uint8_t>(4, 0x10), 1, 1};
  const runtime::Icon bad{std::vector<std::uint8_t>(3, 0), 2, 2};

  struct Case {
    const char* name;
    std::optional<runtime::Icon> default_icon;
    std::optional<runtime::Icon> window_icon;
    bool ok;
    // The width tells the icons apart: 2 means the default was filled in, 1 means the window kept
    // its own, and empty means it has none.
    std::optional<std::uint32_t> width_after;
  };
  const std::vector<Case> cases = {
      {"no icons", std::nullopt, std::nullopt, true, std::nullopt},
      {"default icon given", good, std::nullopt, true, 2},
      {"own icon kept", good, own, true, 1},
      {"default icon the platform rejects", bad, std::nullopt, false, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The default icon has to be set before the context is moved into the application, which is
    // where prepare_window gets it from.
    Context context;
    context.default_window_icon = c.default_icon;
    testing::TestApp app(std::move(context));
    runtime::PendingWindow pending;
    pending.label = "main";
    pending.attributes.icon = c.window_icon;
    auto r = prepare_window(app.handle, pending);
    ASSERT_EQ(r.has_value(), c.ok);
    if (!r) {
      EXPECT_EQ(r.error().kind(), ErrorKind::InvalidIcon);
      // After a failure there is no prepared icon to inspect, so the remaining checks are skipped
      // for this case.
      continue;
    }
    EXPECT_EQ(pending.attributes.icon.has_value(), c.width_after.has_value());
    if (pending.attributes.icon) {
      EXPECT_EQ(pending.attributes.icon->width, *c.width_after);
    }
  }

  // Shadowing nothing from the loop, this second application has no default icon, so the label is
  // the only thing that can fail. Building "main" registers the label, and preparing another
  // window under it is refused before anything is created.
  testing::TestApp app;
  ASSERT_TRUE(WindowBuilder(app.handle, "main").build());
  runtime::PendingWindow pending;
  pending.label = "main";
  auto duplicate = prepare_window(app.handle, pending);
  ASSERT_FALSE(duplicate);
  EXPECT_EQ(duplicate.error().kind(), ErrorKind::WindowLabelAlreadyExists);
}

TEST(WindowBuilderBuild, CreatesWithTheAttributes) {
  testing::TestApp app;
  WindowBuilder builder(app.handle, "main");
  // The setters change the builder in place, so the returned reference can be ignored and build
  // called on the same object.
  builder.title("Tovra").inner_size(1200, 820);
  auto window = builder.build();
  ASSERT_TRUE(window) << window.error().message();
  // Besides guarding the index below, this shows that one build creates exactly one window.
  ASSERT_EQ(app.runtime->created.size(), 1u);
  EXPECT_EQ(app.runtime->created[0].title, "Tovra");
  EXPECT_EQ(app.runtime->created[0].inner_size, (runtime::LogicalSize{1200, 820}));
  // Reads the title back through the window handle. If the query failed, value_or would give an
  // empty string and the comparison would fail with a readable message.
  EXPECT_EQ(window->title().value_or(""), "Tovra");
}

}  // namespace
}  // namespace kestu
