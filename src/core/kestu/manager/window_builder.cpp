/*
 * Turns a configuration entry or a builder's settings into a registered window, with or without a
 * content web view. Both public ways of building go through create, which prepares the web view,
 * holds the labels, asks the runtime for the window and lets the runtime's callback register what
 * was made. Hooks, menu and events follow after that, since they work with registered handles. An
 * error before that point returns without announcing anything.
 */
#include "kestu/manager/window_builder.hpp"

#include "kestu/manager/app_manager.hpp"
#include "kestu/manager/window_attach.hpp"
#include "kestu/manager/menu_slots.hpp"

namespace kestu {

runtime::WindowAttributes window_attributes_from_config(const WindowConfig& c) {
  runtime::WindowAttributes a;
  a.title = c.title;
  a.inner_size = runtime::LogicalSize{c.width, c.height};
  a.min_width = c.min_width;
  a.min_height = c.min_height;
  a.max_width = c.max_width;
  a.max_height = c.max_height;
  // A position needs both coordinates; x = 100 without y leaves it unset, as if neither were
  // given.
  if (c.x && c.y) a.position = runtime::LogicalPosition{*c.x, *c.y};
  a.resizable = c.resizable;
  a.maximizable = c.maximizable;
  a.minimizable = c.minimizable;
  a.closable = c.closable;
  a.focused = c.focus;
  a.focusable = c.focusable;
  a.transparent = c.transparent;
  a.maximized = c.maximized;
  a.visible = c.visible;
  a.decorations = c.decorations;
  a.always_on_top = c.always_on_top;
  a.visible_on_all_workspaces = c.visible_on_all_workspaces;
  a.content_protected = c.content_protected;
  a.skip_taskbar = c.skip_taskbar;
  a.center = c.center;
  a.fullscreen = c.fullscreen;
  if (c.theme) a.theme = *c.theme == Theme::Dark ? runtime::Theme::Dark : runtime::Theme::Light;
  if (c.background_color)
    a.background_color = runtime::Color{c.background_color->r, c.background_color->g, c.background_color->b,
                                        c.background_color->a};
  // There are three outcomes: a margin of 20 by 10 becomes a physical size of 20 by 10, true turns
  // the limit on without a margin, and false leaves the attribute unset.
  if (c.prevent_overflow) {
    if (const auto* margin = std::get_if<PreventOverflowMargin>(&*c.prevent_overflow)) {
      a.prevent_overflow = runtime::PreventOverflow{
          runtime::Size{runtime::PhysicalSize<std::uint32_t>{margin->width, margin->height}}};
    } else if (std::get<bool>(*c.prevent_overflow)) {
      a.prevent_overflow = runtime::PreventOverflow{};
    }
  }
  return a;
}

Result<WindowBuilder> WindowBuilder::from_config(const AppHandle& app, const WindowConfig& config) {
  WindowBuilder builder(app, config.label);
  builder.attributes_ = window_attributes_from_config(config);
  builder.from_config_ = true;
  if (config.parent) {
    // The parent is looked up now and kept as a runtime window id, so a parent has to be
    // registered before its child's entry is read.
    auto parent = app.manager().windows.get(*config.parent);
    if (!parent) return fail(ErrorKind::WindowNotFound);
    builder.attributes_.parent = parent->dispatcher().window_id();
  }
  return builder;
}

Result<Window> WindowBuilder::build() {
  auto created = create(std::nullopt);
  if (!created) return std::unexpected(created.error());
  return std::move(created->first);
}

Result<std::pair<Window, std::optional<Webview>>> WindowBuilder::with_webview(WebviewBuilder webview) {
  return create(std::move(webview));
}

Result<std::pair<Window, std::optional<Webview>>> WindowBuilder::create(std::optional<WebviewBuilder> webview) {
  std::shared_ptr<runtime::PendingWebview> pending_webview;
  if (webview) {
    // Consumes the web view builder and ties it to this window's label. Running first, its errors
    // are reported ahead of an invalid window label.
    auto pending = std::move(*webview).into_pending_webview(app_, label_);
    if (!pending) return std::unexpected(pending.error());
    pending_webview = std::move(*pending);
  }
  if (!runtime::is_label_valid(label_)) return fail(Error::runtime({runtime::ErrorKind::InvalidWindowLabel, {}}));

  // The label and attributes are copied, so the default icon that prepare_window may add does not
  // end up in the builder.
  runtime::PendingWindow pending{label_, attributes_, pending_webview, std::nullopt, {}};
  // Both labels stay held until the main thread has registered what it made, or until the
  // creation has failed, when nothing was registered and the labels are free again.
  auto window_hold = prepare_window(app_, pending);
  if (!window_hold) return std::unexpected(window_hold.error());
  // An empty hold can mean that there is no web view or that the label is taken; the next line
  // tells the two apart.
  auto webview_hold = pending_webview ? app_.manager().webviews.hold(pending_webview->label) : std::nullopt;
  if (pending_webview && !webview_hold) return fail(ErrorKind::WebviewLabelAlreadyExists, pending_webview->label);

  struct Registered {
    std::optional<Window> window;
    std::optional<Webview> webview;
  };
  // Shared with the callback, which keeps the place it writes to alive independently of this
  // function.
  auto registered = std::make_shared<Registered>();
  // Takes both conditions: an entry built without a web view gives false, and so does a window
  // with a web view described in native code.
  const bool webview_window = from_config_ && pending_webview;
  auto detached = app_.runtime_handle().create_window(
      std::move(pending), [registered, app = app_, webview_window](const runtime::DetachedWindow& made) {
        registered->window = register_window(app, made, webview_window);
        // The window goes first, because registering the web view reads the window's label.
        if (made.webview) registered->webview = register_webview(app, *registered->window, *made.webview);
      });
  if (!detached) return fail(Error::runtime(detached.error()));
  // Success without a registered window, meaning the callback did not run, is treated as a failed
  // creation; the lines below need the handle.
  if (!registered->window) return fail(Error::runtime({runtime::ErrorKind::CreateWindow, {}}));
  const Window& window = *registered->window;
  announce_window(app_, window);
  // The bar's task runs after the creation, so the native window is there when it is put in.
  // A failure to post means the loop is gone.
  (void)menu::slots_of(app_)->window_created(window, menu_);
  // An unset listener is an empty std::function, which throws when called, so it is not
  // registered.
  if (menu_listener_) window.on_menu_event(menu_listener_);
  if (registered->webview) announce_webview(app_, *registered->webview);
  emit_window_created(app_, window);
  return std::pair{window, registered->webview};
}

Result<std::pair<Window, std::optional<Webview>>> build_configured_window(const AppHandle& app,
                                                                         const WindowConfig& config) {
  auto builder = WindowBuilder::from_config(app, config);
  if (!builder) return std::unexpected(builder.error());
  return builder->with_webview(WebviewBuilder::from_config(config));
}

}  // namespace kestu
