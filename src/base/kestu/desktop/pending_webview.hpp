#pragma once
// The complete description of a web view that the runtime creates inside a window.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "kestu/desktop/error.hpp"
#include "kestu/desktop/load_trouble.hpp"
#include "kestu/desktop/pending.hpp"
#include "kestu/scripts/initialization_script.hpp"
#include "kestu/desktop/uri_scheme.hpp"

namespace kestu::runtime {

struct WebviewAttributes {
  std::optional<std::string> user_agent;
  std::vector<InitializationScript> initialization_scripts;
  std::optional<std::string> data_directory;
  bool drag_drop_handler_enabled = true;
  bool clipboard = false;
  bool incognito = false;
  bool transparent = false;
  bool focus = true;
  // Placement inside the window in logical pixels; absent: the web view fills the window.
  std::optional<Rect> bounds;
  bool auto_resize = false;
  std::optional<std::string> proxy_url;
  bool zoom_hotkeys_enabled = false;
  std::optional<Color> background_color;
  bool use_https_scheme = false;
  bool javascript_disabled = false;
  std::optional<std::uint8_t> background_throttling;
};

// Committed: a new document has replaced the one before (the page counter has just counted
// it). It is the framework's own and reaches no page-load hook.
enum class PageLoadEvent : std::uint8_t { Started, Committed, Finished };

struct DownloadEvent {
  enum class Kind : std::uint8_t { Requested, Finished } kind;
  std::string url;
  // Requested: where the file goes (the handler may change it). Finished: where it went.
  std::optional<std::string> path;
  bool success = false;
};

// A message a page posted through window.ipc.postMessage.
struct IpcMessage {
  WindowId window_id;
  WebviewId webview_id;
  std::string label;
  std::string url;
  std::string body;
};

// A navigation the web view is about to make, as WebKit describes it.
struct NavigationRequest {
  enum class Kind : std::uint8_t { LinkClicked, FormSubmitted, BackForward, Reload, FormResubmitted, Other };
  std::string url;
  Kind kind = Kind::Other;
  // 0 when no mouse button started it; 1 primary, 2 middle, 3 secondary.
  unsigned mouse_button = 0;
  bool ctrl = false;
  bool shift = false;
  bool redirect = false;
  bool user_gesture = false;
};

// The answer to a page asking for a new window (a link with a target, window.open):
// WebKit's own behaviour, nothing at all, or the content web view of a window the application
// has just created for the request, related to the asking web view (it shares its web process,
// and the page gets it as the opened window).
struct NewWindowResponse {
  enum class Kind : std::uint8_t { Allow, Deny, Create };
  Kind kind = Kind::Deny;
  WindowId window = 0;  // Create only

  // The three answers: WebKit's own handling, nothing, or the given window's new web view.
  static NewWindowResponse allow() { return {Kind::Allow, 0}; }
  static NewWindowResponse deny() { return {Kind::Deny, 0}; }
  static NewWindowResponse create(WindowId window) { return {Kind::Create, window}; }
};

struct PendingWebview {
  std::string label;
  // The dispatcher's page counter (see DesktopWebviewDispatcher::page), counted by the runtime.
  std::shared_ptr<std::atomic<std::uint64_t>> page_counter;
  WebviewAttributes attributes;
  std::map<std::string, UriSchemeHandler> uri_scheme_protocols;
  std::function<void(const IpcMessage&)> ipc_handler;
  // True allows the navigation.
  std::function<bool(const NavigationRequest&)> navigation_handler;
  // Given the navigation that asks for the window (its URL, gesture and modifiers).
  std::function<NewWindowResponse(const NavigationRequest&)> new_window_handler;
  std::function<void(const std::string& title)> document_title_changed_handler;
  // Asked when the page calls window.close(); false keeps the window open. Absent: it closes.
  std::function<bool()> close_handler;
  std::function<void(const std::string& url, PageLoadEvent)> on_page_load_handler;
  // Set: failed loads and ended web processes are reported here instead of WebKit's error page.
  std::function<void(const LoadTrouble&)> load_trouble_handler;
  // True allows a requested download.
  std::function<bool(DownloadEvent&)> download_handler;
  // The resolved URL to load first.
  std::string url;
  // Set for the web view of a window created to answer a new-window request: it is built
  // related to this web view, and loads what the request asked for instead of `url`.
  std::optional<WebviewId> related_view;
};

// Parses a proxy URL: http and socks5 only.
struct ProxyConfig {
  enum class Kind : std::uint8_t { Http, Socks5 } kind;
  std::string host;
  std::string port;
};
// Fails with InvalidProxyUrl for text that is not a URL or of another scheme.
[[nodiscard]] Result<ProxyConfig> parse_proxy_url(std::string_view url);

}  // namespace kestu::runtime
