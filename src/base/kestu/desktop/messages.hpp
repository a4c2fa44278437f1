#pragma once
// The requests that other threads hand to the main thread. A request that returns a value
// carries the sending end of a one-shot channel; dropping it unanswered tells the caller
// that the window or web view was not found.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "kestu/desktop/error.hpp"
#include "kestu/desktop/events.hpp"
#include "kestu/desktop/pending.hpp"
#include "kestu/desktop/types.hpp"
#include "kestu/util/unique_function.hpp"

namespace kestu::runtime {

// Native objects handed out of the runtime are opaque here: GObject pointers that only the
// main thread may touch. Getters return a new reference that the receiver must release.
using NativeHandle = void*;

namespace wm {
struct AddEventListener { WindowEventId id; WindowEventListener listener; };
struct ScaleFactor { Reply<double> reply; };
struct InnerPosition { Reply<Result<PhysicalPosition<std::int32_t>>> reply; };
struct OuterPosition { Reply<Result<PhysicalPosition<std::int32_t>>> reply; };
struct InnerSize { Reply<PhysicalSize<std::uint32_t>> reply; };
struct OuterSize { Reply<PhysicalSize<std::uint32_t>> reply; };
struct IsFullscreen { Reply<bool> reply; };
struct IsMinimized { Reply<bool> reply; };
struct IsMaximized { Reply<bool> reply; };
struct IsFocused { Reply<bool> reply; };
struct IsDecorated { Reply<bool> reply; };
struct IsResizable { Reply<bool> reply; };
struct IsMaximizable { Reply<bool> reply; };
struct IsMinimizable { Reply<bool> reply; };
struct IsClosable { Reply<bool> reply; };
struct IsVisible { Reply<bool> reply; };
struct Title { Reply<std::string> reply; };
struct CurrentMonitor { Reply<std::optional<Monitor>> reply; };
struct PrimaryMonitor { Reply<std::optional<Monitor>> reply; };
struct MonitorFromPoint { double x, y; Reply<std::optional<Monitor>> reply; };
struct AvailableMonitors { Reply<std::vector<Monitor>> reply; };
struct GtkWindow { Reply<NativeHandle> reply; };
struct GtkBox { Reply<NativeHandle> reply; };
struct RawWindowHandle { Reply<Result<std::uint64_t>> reply; };
struct Theme { Reply<runtime::Theme> reply; };
struct IsEnabled { Reply<bool> reply; };
struct IsAlwaysOnTop { Reply<bool> reply; };
struct Center {};
struct RequestUserAttention { std::optional<UserAttentionType> type; };
struct SetEnabled { bool value; };
struct SetResizable { bool value; };
struct SetMaximizable { bool value; };
struct SetMinimizable { bool value; };
struct SetClosable { bool value; };
struct SetTitle { std::string title; };
struct Maximize {};
struct Unmaximize {};
struct Minimize {};
struct Unminimize {};
struct Show {};
struct Hide {};
struct Close {};
struct Destroy {};
struct SetDecorations { bool value; };
struct SetShadow { bool value; };
struct SetAlwaysOnBottom { bool value; };
struct SetAlwaysOnTop { bool value; };
struct SetVisibleOnAllWorkspaces { bool value; };
struct SetContentProtected { bool value; };
struct SetSize { Size size; };
struct SetMinSize { std::optional<Size> size; };
struct SetMaxSize { std::optional<Size> size; };
struct SetSizeConstraints { WindowSizeConstraints constraints; };
struct SetPosition { Position position; };
struct SetFullscreen { bool value; };
// With the activation token of the request that asked for it (empty: none), which the
// compositor or window manager weighs before it hands over the focus.
struct SetFocus { std::string activation_token; };
struct SetFocusable { bool value; };
struct SetIcon { Icon icon; };
struct SetSkipTaskbar { bool value; };
struct SetCursorGrab { bool value; };
struct SetCursorVisible { bool value; };
struct SetCursorIcon { CursorIcon icon; };
struct SetCursorPosition { Position position; };
struct SetIgnoreCursorEvents { bool value; };
struct SetBadgeCount { std::optional<std::int64_t> count; std::optional<std::string> desktop_filename; };
struct SetBadgeLabel { std::optional<std::string> label; };
struct SetOverlayIcon { std::optional<Icon> icon; };
struct SetProgressBar { ProgressBarState state; };
struct SetTitleBarStyle { int style; };
struct SetTheme { std::optional<runtime::Theme> theme; };
struct SetBackgroundColor { std::optional<Color> color; };
struct DragWindow {};
struct ResizeDragWindow { ResizeDirection direction; };
struct RequestRedraw {};
}  // namespace wm

using WindowMessage = std::variant<
    wm::AddEventListener, wm::ScaleFactor, wm::InnerPosition, wm::OuterPosition, wm::InnerSize, wm::OuterSize,
    wm::IsFullscreen, wm::IsMinimized, wm::IsMaximized, wm::IsFocused, wm::IsDecorated, wm::IsResizable,
    wm::IsMaximizable, wm::IsMinimizable, wm::IsClosable, wm::IsVisible, wm::Title, wm::CurrentMonitor,
    wm::PrimaryMonitor, wm::MonitorFromPoint, wm::AvailableMonitors, wm::GtkWindow, wm::GtkBox,
    wm::RawWindowHandle, wm::Theme, wm::IsEnabled, wm::IsAlwaysOnTop, wm::Center, wm::RequestUserAttention,
    wm::SetEnabled, wm::SetResizable, wm::SetMaximizable, wm::SetMinimizable, wm::SetClosable, wm::SetTitle,
    wm::Maximize, wm::Unmaximize, wm::Minimize, wm::Unminimize, wm::Show, wm::Hide, wm::Close, wm::Destroy,
    wm::SetDecorations, wm::SetShadow, wm::SetAlwaysOnBottom, wm::SetAlwaysOnTop, wm::SetVisibleOnAllWorkspaces,
    wm::SetContentProtected, wm::SetSize, wm::SetMinSize, wm::SetMaxSize, wm::SetSizeConstraints,
    wm::SetPosition, wm::SetFullscreen, wm::SetFocus, wm::SetFocusable, wm::SetIcon, wm::SetSkipTaskbar,
    wm::SetCursorGrab, wm::SetCursorVisible, wm::SetCursorIcon, wm::SetCursorPosition,
    wm::SetIgnoreCursorEvents, wm::SetBadgeCount, wm::SetBadgeLabel, wm::SetOverlayIcon, wm::SetProgressBar,
    wm::SetTitleBarStyle, wm::SetTheme, wm::SetBackgroundColor, wm::DragWindow, wm::ResizeDragWindow,
    wm::RequestRedraw>;

struct WebviewBoundsRect {
  LogicalPosition position;
  LogicalSize size;
};

namespace vm {
struct AddEventListener { WebviewEventId id; WebviewEventListener listener; };
// Joinable scripts are the framework's own: each is a whole program that may run inside a
// block, so queued ones can share one evaluation (see script_batch.hpp).
// With `page`, the script is meant for that document of the web view (see
// DesktopWebviewDispatcher::page) and is dropped once another has replaced it.
// With `call` (the name of a page function, a constant), `script` is not a program but one
// element of the list that function is called with; program_of gives the program.
struct EvaluateScript {
  std::string script;
  bool joinable = false;
  std::optional<std::uint64_t> page;
  std::string_view call;
};
struct EvaluateScriptWithCallback { std::string script; util::UniqueFunction<void(std::string)> callback; };
struct CookiesForUrl { std::string url; Reply<Result<std::vector<Cookie>>> reply; };
struct Cookies { Reply<Result<std::vector<Cookie>>> reply; };
struct SetCookie { Cookie cookie; };
struct DeleteCookie { Cookie cookie; };
struct SynthesizedWindowEvent { DragDropEvent event; };
struct Navigate { std::string url; };
struct Reload {};
struct Print {};
struct Close {};
struct Show {};
struct Hide {};
struct SetPosition { Position position; };
struct SetSize { Size size; };
struct SetBounds { Rect bounds; };
struct SetFocus {};
// `moved` runs on the main thread right after a successful move, before the reply: the
// bookkeeping of one move is done before the next request to the view is taken.
struct Reparent { WindowId window_id; util::UniqueFunction<void()> moved; Reply<Result<>> reply; };
struct SetAutoResize { bool value; };
struct SetZoom { double scale; };
struct SetBackgroundColor { std::optional<Color> color; };
// Answered once WebKit has removed the data.
struct ClearAllBrowsingData { Reply<Result<>> reply; };
struct Url { Reply<Result<std::string>> reply; };
struct Bounds { Reply<Result<Rect>> reply; };
struct Position { Reply<Result<PhysicalPosition<std::int32_t>>> reply; };
struct Size { Reply<Result<PhysicalSize<std::uint32_t>>> reply; };
struct WithWebview { util::UniqueFunction<void(NativeHandle)> closure; };
}  // namespace vm

using WebviewMessage = std::variant<
    vm::AddEventListener, vm::EvaluateScript, vm::EvaluateScriptWithCallback, vm::CookiesForUrl, vm::Cookies,
    vm::SetCookie, vm::DeleteCookie, vm::SynthesizedWindowEvent, vm::Navigate, vm::Reload, vm::Print, vm::Close,
    vm::Show, vm::Hide, vm::SetPosition, vm::SetSize, vm::SetBounds, vm::SetFocus, vm::Reparent, vm::SetAutoResize,
    vm::SetZoom, vm::SetBackgroundColor, vm::ClearAllBrowsingData, vm::Url, vm::Bounds, vm::Position, vm::Size,
    vm::WithWebview>;

namespace target_msg {
struct CursorPosition { Reply<Result<PhysicalPosition<double>>> reply; };
struct SetTheme { std::optional<Theme> theme; };
struct SetDeviceEventFilter { int filter; };
}  // namespace target_msg

using EventLoopWindowTargetMessage = std::variant<target_msg::CursorPosition, target_msg::SetTheme, target_msg::SetDeviceEventFilter>;

namespace msg {
struct Task { util::UniqueFunction<void()> run; };
struct Window { WindowId id; WindowMessage request; };
// The main thread finds the web view by its id alone, wherever it is by then: `window_id`
// is only the window the sender last knew it in (for a drag, the window it happened over).
struct Webview { WindowId window_id; WebviewId webview_id; WebviewMessage request; };
struct EventLoopWindowTarget { EventLoopWindowTargetMessage request; };
// `attach` runs on the main thread once the window and its web view exist and are in the
// store, before anything else is taken from the queue; then `reply` answers whether they
// could be made (with the runtime's error when not).
struct CreateWindow { WindowId id; PendingWindow pending; util::UniqueFunction<void()> attach; Reply<Result<>> reply; };
struct UserEvent { EventLoopMessage message; };
}  // namespace msg

using Message = std::variant<msg::Task, msg::Window, msg::Webview, msg::EventLoopWindowTarget, msg::CreateWindow,
                             msg::UserEvent>;

}  // namespace kestu::runtime
