#pragma once
// The one shared record behind every handle, window and web view.
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "kestu/config/context.hpp"
#include "kestu/plugin/plugin.hpp"
#include "kestu/plugin/state.hpp"
#include "kestu/event/listeners.hpp"
#include "kestu/resources/resource_table.hpp"
#include "kestu/desktop/load_trouble.hpp"
#include "kestu/desktop/pending_webview.hpp"
#include "kestu/desktop/uri_scheme_table.hpp"
#include "kestu/manager/label_hold.hpp"
#include "kestu/manager/link_policy.hpp"
#include "kestu/manager/webview.hpp"
#include "kestu/manager/window.hpp"

namespace kestu {

// Returns true when it recognised the command.
using InvokeHandler = std::function<bool(Invoke&)>;
using WindowEventListener = std::function<void(const Window&, const WindowEvent&)>;
using MenuEventListener = std::function<void(const AppHandle&, const std::string& menu_id)>;
using PageLoadHook = std::function<void(const Webview&, const PageLoadPayload&)>;
using WebviewCreatedHook = std::function<void(const Webview&)>;
using LoadTroubleHook = std::function<void(const Webview&, const runtime::LoadTrouble&)>;

class WindowRegistry {
 public:
  // A copy of the handle; absent when no window of that label is registered.
  [[nodiscard]] std::optional<Window> get(const std::string& label) const;
  // Whether a window of that label is registered now (a held label is not).
  [[nodiscard]] bool contains(const std::string& label) const;
  // Holds the label for a window being created; none while a window has it or another
  // creation holds it. Inserting the window ends the hold.
  [[nodiscard]] std::optional<LabelHold> hold(const std::string& label);
  // Registers the window under its label and ends the label's hold.
  void insert(const Window& window);
  // The removed window, if it was registered.
  std::optional<Window> remove(const std::string& label);
  // A copy of every registered window, to walk without holding the registry's lock.
  [[nodiscard]] std::vector<Window> snapshot() const;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, Window> windows_;
  HeldLabels held_;
};

class WebviewRegistry {
 public:
  // A copy of the handle; absent when no web view of that label is registered.
  [[nodiscard]] std::optional<Webview> get(const std::string& label) const;
  // Whether a web view of that label is registered now.
  [[nodiscard]] bool contains(const std::string& label) const;
  // As for windows: the label held for a web view being created.
  [[nodiscard]] std::optional<LabelHold> hold(const std::string& label);
  // Registers the web view under its label and ends the label's hold.
  void insert(const Webview& webview);
  // Forgets the label whichever web view holds it; unknown labels are ignored.
  void remove(const std::string& label);
  // Removes the entry only while it is still that web view (not a later one of the same label);
  // true when it did.
  bool remove_if_same(const std::string& label, runtime::WebviewId id);
  // A copy of every registered web view, to walk without the lock.
  [[nodiscard]] std::vector<Webview> snapshot() const;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, Webview> webviews_;
  HeldLabels held_;
};

// What the builder gathers and hands to the manager whole when the application is built: the
// command handler, the invoke key and its script, and the application's hooks.
struct AppSettings {
  InvokeHandler invoke_handler;
  std::string invoke_key;
  ScriptText invoke_initialization_script;
  std::vector<WindowEventListener> window_event_listeners;
  std::vector<MenuEventListener> menu_event_listeners;
  std::optional<PageLoadHook> on_page_load;
  // Failed loads and ended web processes of every web view; unset leaves them to WebKit.
  std::optional<LoadTroubleHook> on_load_trouble;
  // Set once by the builder; absent: WebKit's and the handlers' own behaviour.
  std::shared_ptr<const LinkPolicy> link_policy;
};

// The settings are a base, so that everything reads them as the manager's own
// (`manager.invoke_handler`), and the builder hands them over in one assignment.
class AppManager : public AppSettings {
 public:
  // Made once by the builder; every AppHandle shares it until exit.
  explicit AppManager(Context context);

  // The compiled-in description of the application, fixed for the run.
  [[nodiscard]] const Config& config() const { return context_.config; }
  [[nodiscard]] const PackageInfo& package_info() const { return context_.package_info; }
  [[nodiscard]] const Context& context() const { return context_; }

  WindowRegistry windows;
  WebviewRegistry webviews;
  StateManager state;
  // The event bus; pages are reached through the web views registered now.
  Listeners listeners;
  // Resources handed to pages that belong to no window or web view.
  std::shared_ptr<ResourceTable> resources = std::make_shared<ResourceTable>();

  // Held while hooks run and while a plugin's handler runs its synchronous part.
  std::recursive_mutex plugins_mutex;
  PluginStore plugins;

  UriSchemeTable uri_scheme_protocols;
  std::optional<WebviewCreatedHook> on_webview_created;
  // The IPC layer: the handler of the `ipc` scheme and of posted messages, per web view.
  std::function<UriSchemeHandler(const AppHandle&)> ipc_scheme_handler;
  std::function<std::function<void(const runtime::IpcMessage&)>(const AppHandle&)> ipc_message_handler;

 private:
  Context context_;
};

}  // namespace kestu
