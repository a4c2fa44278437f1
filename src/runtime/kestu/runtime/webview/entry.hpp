#pragma once
// The runtime's entry for one web view, and what its WebKit signal handlers need to know.
#include <webkit2/webkit2.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "kestu/desktop/events.hpp"
#include "kestu/desktop/pending_webview.hpp"
#include "kestu/util/glib.hpp"

namespace kestu::runtime {

class DesktopRuntime;

// Ratios of the web view's rectangle to its window's client size, while auto-resize is on.
struct WebviewBounds {
  float x_rate = 0, y_rate = 0, width_rate = 1, height_rate = 1;
};

// Attached to the WebKitWebView; lives exactly as long as the native object.
struct WebviewState {
  DesktopRuntime* runtime = nullptr;
  // The view this state is attached to: it cannot outlive it.
  WebKitWebView* view = nullptr;
  WindowId window_id = 0;
  WebviewId webview_id = 0;
  std::string label;
  // Counts committed documents (see DesktopWebviewDispatcher::page).
  std::shared_ptr<std::atomic<std::uint64_t>> page_counter;
  std::map<std::string, UriSchemeHandler> schemes;
  std::function<void(const IpcMessage&)> ipc_handler;
  std::function<bool(const NavigationRequest&)> navigation_handler;
  std::function<NewWindowResponse(const NavigationRequest&)> new_window_handler;
  std::function<void(const std::string&)> title_handler;
  std::function<bool()> close_handler;
  std::function<void(const std::string&, PageLoadEvent)> page_load_handler;
  std::function<void(const LoadTrouble&)> load_trouble_handler;
  std::function<bool(DownloadEvent&)> download_handler;
  // The web view this one was created related to, for a new-window request.
  std::optional<WebviewId> related_view;
  bool drag_drop = true;
  // Paths of the drag in progress, delivered with enter and drop.
  std::vector<std::string> drag_paths;
  bool drag_entered = false;
  // Paths of the last drop, until a native extension takes them or the next drag begins.
  std::vector<std::string> dropped_paths;
  // Whether the enter event went out (it waits for the paths), and whether a drop waits for them.
  bool drag_reported = false;
  bool drop_pending = false;
  // After a drop, WebKit may try to load a dropped file the page did not take.
  bool refuse_file_navigation = false;
  PhysicalPosition<double> drop_position{};
  // Where the drag entered, in physical pixels; negative or beyond 16 bits on large or
  // multi-monitor layouts.
  PhysicalPosition<double> drag_enter_position{};
};

struct WebviewWrapper {
  std::string label;
  WebviewId id = 0;
  util::GObjectPtr<WebKitWebView> inner;
  std::optional<std::string> context_key;
  bool incognito = false;
  struct Listeners {
    std::mutex mutex;
    std::map<WebviewEventId, WebviewEventListener> map;
  };
  std::shared_ptr<Listeners> listeners = std::make_shared<Listeners>();
  std::shared_ptr<std::mutex> bounds_mutex = std::make_shared<std::mutex>();
  std::optional<WebviewBounds> bounds;

  ~WebviewWrapper();
};

[[nodiscard]] WebviewState* webview_state(WebKitWebView* view);

}  // namespace kestu::runtime
