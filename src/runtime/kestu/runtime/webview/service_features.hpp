#pragma once
// The runtime's side of the service integration: its state on the main thread and the web
// view and web context hooks, one file per feature.
#include <webkit2/webkit2.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kestu/service/permission_memory.hpp"
#include "kestu/runtime/gobject_ptr.hpp"
#include "kestu/runtime/webview/service_integration.hpp"
#include "kestu/runtime/webview/entry.hpp"

namespace kestu::runtime {

class DesktopRuntime;

// Main thread only.
struct ServiceFeatures {
  explicit ServiceFeatures(std::shared_ptr<const ServiceIntegration> config);
  ServiceFeatures(const ServiceFeatures&) = delete;
  ServiceFeatures& operator=(const ServiceFeatures&) = delete;
  ~ServiceFeatures();

  std::shared_ptr<const ServiceIntegration> config;
  std::shared_ptr<service::PermissionMemory> permission_store;  // shared with the application
  service::PermissionMemory& permissions;
  double zoom = 1.0;

  // Desktop notifications shown for pages, by the id the notification service gave them.
  struct Shown {
    GObjectPtr<WebKitNotification> notification;  // empty for the client's own (downloads)
    WindowId window = 0;
    std::string file;  // the finished download the notification is about
  };
  struct Record {
    Shown shown;
    // The notification server's unique bus name, which alone may speak of this notification.
    std::string server;
    std::uint64_t order = 0;  // when it was recorded: the oldest is dropped first
  };
  // A server that keeps every notification never reports them closed.
  static constexpr std::size_t kMaxNotifications = 100;
  std::map<std::uint32_t, Record> notifications;
  std::uint64_t next_notification_order = 0;
  GDBusConnection* bus = nullptr;  // owned
  guint action_subscription = 0, closed_subscription = 0;
  // Whether the server renders markup in a notification's body, asked once; notifications
  // made before the answer wait for it.
  enum class BodyMarkup : std::uint8_t { Unknown, Asking, Plain, Parsed };
  BodyMarkup body_markup = BodyMarkup::Unknown;
  struct Waiting {
    std::string summary, body;
    std::vector<std::pair<std::string, std::string>> actions;
    Shown shown;
  };
  std::vector<Waiting> waiting_for_capabilities;
  // Whether the last title of the main window's chat page asked for the launcher's badge or urgency.
  bool badge_shown = false;

  // The service page's questions for the files of a drop, while a worker reads them; the
  // worker knows only the id, so that the WebKit objects stay on the main thread.
  struct DropQuestion {
    DropQuestion(WebKitScriptMessageReply* reply, JSCContext* context);
    DropQuestion(const DropQuestion&) = delete;
    DropQuestion& operator=(const DropQuestion&) = delete;
    ~DropQuestion();
    WebKitScriptMessageReply* reply;  // owned
    GObjectPtr<JSCContext> context;   // where the answer is made
  };
  std::map<std::uint64_t, DropQuestion> drop_questions;
  std::uint64_t next_drop_question = 0;
};

// Whether `uri` belongs to the service's origin.
[[nodiscard]] bool is_service_uri(const ServiceFeatures& features, const char* uri);

// Hooks, connected once per web view / web context when the runtime has the integration.
void connect_service_webview(ServiceFeatures& features, WebKitWebView* view, WebviewState& state);
void connect_service_context(ServiceFeatures& features, DesktopRuntime& runtime, WebKitWebContext* context);

// One file each.
void connect_notifications(ServiceFeatures& features, WebKitWebView* view, WebviewState& state);
void init_notification_permissions(ServiceFeatures& features, WebKitWebContext* context);
void connect_title_badge(WebKitWebView* view, WebviewState& state);
void connect_zoom_keys(WebKitWebView* view, WebviewState& state);
void connect_permission_requests(WebKitWebView* view, WebviewState& state);
void connect_service_drops(ServiceFeatures& features, WebKitWebView* view, WebviewState& state);
void connect_downloads(DesktopRuntime& runtime, WebKitWebContext* context);
void enable_spell_checking(WebKitWebContext* context);

// Sends a desktop notification; `actions` are (key, label) pairs. Asynchronous: the entry is
// recorded once the service has answered with its id.
void send_notification(DesktopRuntime& runtime, const std::string& summary, const std::string& body,
                       std::vector<std::pair<std::string, std::string>> actions, ServiceFeatures::Shown shown);

}  // namespace kestu::runtime
