// The window setters and plain actions: each posts its request and answers at once; the main
// thread applies requests in the order they reach it.
#include "kestu/plugins/window/theme_arg.hpp"
#include "kestu/plugins/window/support.hpp"

namespace kestu::commands::window_commands {

namespace {

namespace wm = runtime::wm;
using runtime::WindowMessage;

// Builds a setter that turns its decoded bool into Request{value}: with wm::SetShadow, a value of
// false posts wm::SetShadow{false}. It fits only requests that can be brace-initialized from one
// bool.
template <class Request>
Command flag(std::string name) {
  return setter<bool>(std::move(name), [](bool value) -> WindowMessage { return Request{value}; });
}

}  // namespace

// The string is the name a command is registered under; the template argument or lambda picks the
// request it posts. Success means the request was posted, so a failure while it is applied later
// does not reach the caller.
void add_setters(CommandSet& set) {
  set.add(action<wm::Center>("center"));
  set.add(action<wm::Maximize>("maximize"));
  set.add(action<wm::Unmaximize>("unmaximize"));
  set.add(action<wm::Minimize>("minimize"));
  set.add(action<wm::Unminimize>("unminimize"));
  set.add(action<wm::Show>("show"));
  set.add(action<wm::Hide>("hide"));
  set.add(action<wm::SetFocus>("set_focus"));
  set.add(action<wm::DragWindow>("start_dragging"));

  // The optional is handed on unchecked, so a call without a type still posts a request, one
  // carrying nullopt.
  set.add(setter<std::optional<runtime::UserAttentionType>>(
      "request_user_attention", [](auto type) -> WindowMessage { return wm::RequestUserAttention{type}; }));
  set.add(flag<wm::SetEnabled>("set_enabled"));
  set.add(flag<wm::SetResizable>("set_resizable"));
  set.add(flag<wm::SetMaximizable>("set_maximizable"));
  set.add(flag<wm::SetMinimizable>("set_minimizable"));
  set.add(flag<wm::SetClosable>("set_closable"));
  set.add(setter<std::string>("set_title", [](std::string title) -> WindowMessage { return wm::SetTitle{std::move(title)}; }));
  set.add(flag<wm::SetDecorations>("set_decorations"));
  set.add(flag<wm::SetShadow>("set_shadow"));
  set.add(flag<wm::SetAlwaysOnTop>("set_always_on_top"));
  // Independent of set_always_on_top: turning one on does not post a request to turn the other
  // off, so both can be posted as true, one after the other.
  set.add(flag<wm::SetAlwaysOnBottom>("set_always_on_bottom"));
  set.add(flag<wm::SetVisibleOnAllWorkspaces>("set_visible_on_all_workspaces"));
  set.add(flag<wm::SetContentProtected>("set_content_protected"));
  set.add(setter<runtime::Size>("set_size", [](runtime::Size size) -> WindowMessage { return wm::SetSize{size}; }));
  set.add(setter<std::optional<runtime::Size>>("set_min_size",
                                               [](auto size) -> WindowMessage { return wm::SetMinSize{size}; }));
  set.add(setter<std::optional<runtime::Size>>("set_max_size",
                                               [](auto size) -> WindowMessage { return wm::SetMaxSize{size}; }));
  // All the constraints travel in one request, whereas set_min_size and set_max_size post two that
  // are applied separately.
  set.add(setter<runtime::WindowSizeConstraints>(
      "set_size_constraints", [](auto constraints) -> WindowMessage { return wm::SetSizeConstraints{constraints}; }));
  set.add(setter<runtime::Position>("set_position",
                                    [](auto position) -> WindowMessage { return wm::SetPosition{position}; }));
  set.add(flag<wm::SetFullscreen>("set_fullscreen"));
  // There is no separate simple fullscreen on this platform.
  set.add(flag<wm::SetFullscreen>("set_simple_fullscreen"));
  set.add(flag<wm::SetFocusable>("set_focusable"));
  set.add(flag<wm::SetSkipTaskbar>("set_skip_taskbar"));
  set.add(flag<wm::SetCursorGrab>("set_cursor_grab"));
  set.add(flag<wm::SetCursorVisible>("set_cursor_visible"));
  set.add(setter<runtime::CursorIcon>("set_cursor_icon",
                                      [](auto icon) -> WindowMessage { return wm::SetCursorIcon{icon}; }));
  set.add(setter<runtime::Position>("set_cursor_position",
                                    [](auto position) -> WindowMessage { return wm::SetCursorPosition{position}; }));
  set.add(flag<wm::SetIgnoreCursorEvents>("set_ignore_cursor_events"));
  // The request carries the style as a plain int, so the enumerators' numeric values are the
  // contract with the code that applies it; renumbering TitleBarStyle changes what is sent.
  set.add(setter<TitleBarStyle>("set_title_bar_style", [](TitleBarStyle style) -> WindowMessage {
    return wm::SetTitleBarStyle{static_cast<int>(style)};
  }));
  // The value is decoded by the overload in theme_arg.hpp, so "DARK" posts Theme::Dark and "sepia"
  // posts Theme::Light. An empty optional clears the window's own theme, which then follows the
  // application's, else the desktop's.
  set.add(setter<std::optional<runtime::Theme>>("set_theme",
                                                [](auto theme) -> WindowMessage { return wm::SetTheme{theme}; }));
  set.add(setter<std::optional<runtime::Color>>(
      "set_background_color", [](auto color) -> WindowMessage { return wm::SetBackgroundColor{color}; }));
  set.add(setter<runtime::ResizeDirection>(
      "start_resize_dragging", [](auto direction) -> WindowMessage { return wm::ResizeDragWindow{direction}; }));

  // Effects have no meaning on this platform; the request still goes through the main thread,
  // where the decoded configuration is released.
  set.add(command("set_effects")
              .arg<Label>("label")
              .arg<std::optional<WindowEffectsConfig>>("value")
              .async([](const InvokeMessage& m, Label label, std::optional<WindowEffectsConfig> effects) -> Result<> {
                // The window is looked up only for its error: a label that cannot be resolved
                // fails here as it does in the other setters, although the task below never uses
                // the window.
                auto window = addressed_window(m, label);
                if (!window) return std::unexpected(window.error());
                // The closure owns the configuration through its move capture, so the value lives
                // until the task itself is destroyed; the cast only marks the capture as used.
                return m.app.run_on_main_thread([effects = std::move(effects)] { (void)effects; });
              }));
}

}  // namespace kestu::commands::window_commands
