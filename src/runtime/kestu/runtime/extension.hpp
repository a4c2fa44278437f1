#pragma once
// The native-extension interface: how an application's own GTK and WebKit code takes part in
// the runtime. An extension is told on the main thread when the runtime's native objects are
// made (windows, web contexts, web views) and what they report (run events, permission
// requests, web notifications, title changes, downloads), and it may connect signals of its
// own to the objects it is handed. The framework decides nothing for it: what it does not
// take, the runtime and WebKit handle as they would without it.
//
// Every callback runs on the main thread inside a guard (an exception is logged and taken as
// "not handled"); an extension reaches the main thread from other threads with
// ExtensionHost::post.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kestu/desktop/events.hpp"
#include "kestu/desktop/runtime.hpp"
#include "kestu/util/unique_function.hpp"

namespace kestu::runtime {

class DesktopRuntime;

// What the runtime knows of one of its web views when an extension asks.
struct WebviewFacts {
  WindowId window = 0;    // the window that holds it now
  WebviewId webview = 0;
  std::string label;
  // Documents committed so far (0: it has shown nothing yet); empty when they are not counted.
  std::optional<std::uint64_t> committed_pages;
  bool related = false;  // made for a page's new-window request, in its opener's process
};

// The runtime as its extensions reach it. Main thread only, except post().
class ExtensionHost {
 public:
  // Made by the runtime for its extensions; an application never makes one.
  explicit ExtensionHost(DesktopRuntime& runtime) : runtime_(&runtime) {}

  // Any thread: runs `work` on the main thread, after what was posted before it; fails once
  // the loop has ended (the work is then dropped, never run).
  Result<> post(util::UniqueFunction<void()> work) const;
  // The native window with this id; null when there is none.
  [[nodiscard]] GtkWindow* window(WindowId id) const;
  // The label of the window with this id; empty when there is none.
  [[nodiscard]] std::string window_label(WindowId id) const;
  // The ids of the open windows, lowest first.
  [[nodiscard]] std::vector<WindowId> windows() const;
  // Asks the window to close, as the application's own close request would, from the loop.
  void close_window(WindowId id) const;
  // What the runtime knows of this web view; empty for a view it did not make.
  [[nodiscard]] std::optional<WebviewFacts> webview(WebKitWebView* view) const;
  // Whether the application lets the page in this view close its window (window.close()).
  [[nodiscard]] bool page_may_close(WebKitWebView* view) const;
  // The paths of the last files dropped on this view, handed over once (empty afterwards).
  [[nodiscard]] std::vector<std::string> take_dropped_paths(WebKitWebView* view) const;

 private:
  DesktopRuntime* runtime_;
};

// An application's native part. Every member has a default that does nothing and handles
// nothing, so an extension overrides only what it needs.
class NativeExtension {
 public:
  NativeExtension() = default;
  NativeExtension(const NativeExtension&) = delete;
  NativeExtension& operator=(const NativeExtension&) = delete;
  virtual ~NativeExtension() = default;

  // The runtime is up (GTK initialised, no window yet); `host` lives as long as the runtime.
  virtual void attached(ExtensionHost& /*host*/) {}
  // Every run event, before the application's own handler sees it.
  virtual void run_event(const RunEvent& /*event*/) {}
  // A native window was made, before its web view and before it is shown.
  virtual void window_created(GtkWindow* /*window*/, WindowId /*id*/, const std::string& /*label*/) {}
  // A web context was made and the runtime's own handlers are connected to it.
  virtual void web_context_created(WebKitWebContext* /*context*/) {}
  // A web view was made and the runtime's own handlers are connected; the extension may
  // connect its own signals and add user scripts and message handlers to its content manager.
  virtual void webview_created(WebKitWebView* /*view*/, const WebviewFacts& /*facts*/) {}

  // A page's permission request; true when the extension decides it (now or later). Untaken,
  // WebKit's own handler denies it.
  virtual bool permission_requested(WebKitWebView* /*view*/, WebKitPermissionRequest* /*request*/) { return false; }
  // A page's web notification; true when the extension shows it.
  virtual bool notification_shown(WebKitWebView* /*view*/, WebKitNotification* /*notification*/) { return false; }
  // The document's title changed, or the address it belongs to did.
  virtual void title_changed(WebKitWebView* /*view*/) {}
  // A download began; the application's own download handler has connected to it first, so a
  // destination it chose is already set when the extension's "decide-destination" runs.
  virtual void download_started(WebKitDownload* /*download*/) {}
};

// Where an extension's user script runs.
struct UserScriptPlace {
  bool all_frames = false;  // false: the top frame only
  std::string world;        // empty: the page's own world
};

// Adds a user script that runs at document start in this view's pages.
void add_user_script(WebKitWebView* view, const std::string& source, const UserScriptPlace& place);

// The desktop runtime with these native extensions, told of everything in the order given.
[[nodiscard]] RuntimeFactory desktop_runtime(std::vector<std::shared_ptr<NativeExtension>> extensions);

}  // namespace kestu::runtime
