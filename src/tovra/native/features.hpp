#pragma once
// The service's features on the main thread: their state and the web view and web context
// hooks, one file per feature, joined to the runtime by ServiceExtension.
#include <webkit2/webkit2.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kestu/runtime/extension.hpp"
#include "kestu/util/glib.hpp"
#include "tovra/native/native.hpp"
#include "tovra/service/permission_memory.hpp"

namespace tovra::native {

using kestu::util::GObjectPtr;
using kestu::runtime::WindowId;

// Main thread only.
struct Features {
  explicit Features(std::shared_ptr<const ServiceConfig> config);
  Features(const Features&) = delete;
  Features& operator=(const Features&) = delete;
  ~Features();

  std::shared_ptr<const ServiceConfig> config;
  // The runtime, once it is up; it outlives every callback of the features.
  kestu::runtime::ExtensionHost* host = nullptr;
  std::shared_ptr<service::PermissionMemory> permission_store;  // shared with the application
  service::PermissionMemory& permissions;
  double zoom = 1.0;
  double zoom_wheel = 0;  // smooth wheel deltas with Ctrl held, short of a whole notch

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
    // The server's activation token for the click it is about to report (ActivationToken
    // comes just before ActionInvoked); empty until then.
    std::string activation_token;
  };
  // A server that keeps every notification never reports them closed.
  static constexpr std::size_t kMaxNotifications = 100;
  std::map<std::uint32_t, Record> notifications;
  std::uint64_t next_notification_order = 0;
  GDBusConnection* bus = nullptr;  // owned
  guint action_subscription = 0, closed_subscription = 0, token_subscription = 0;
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
  // The mark for the windows' icon when the icon theme lacks it, decoded at the first window.
  std::vector<GObjectPtr<GdkPixbuf>> window_icons;
  // Whether the last title of the main window's chat page asked for the launcher's badge or urgency.
  bool badge_shown = false;
  // Whether the person was told, this run, that calls need a WebKitGTK built with WebRTC.
  bool told_calls_unavailable = false;
  // The launcher's urgent flag is shared: the title's unread marker without a count sets it, and
  // on Wayland, where a window's urgency hint reaches no one, so does a notification while the
  // window is in the background, until the window has the focus again.
  bool unread_urgent = false;
  bool needs_attention = false;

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
[[nodiscard]] bool is_service_uri(const Features& features, const char* uri);

// The window that holds this web view now; 0 when the runtime does not know the view.
[[nodiscard]] WindowId window_of(const Features& features, WebKitWebView* view);

// A message handler of one view's content manager, given the features and the view. The view
// owns its content manager, so the handler never outlives the view it names.
struct ViewTarget {
  Features* features;
  WebKitWebView* view;
};
void connect_view_message(WebKitUserContentManager* ucm, const std::string& signal, GCallback handler,
                          Features& features, WebKitWebView* view);

// One file each.
// Gives the service's page its notification permission answers and lets a focus of the window
// clear the urgency a notification asked for.
void connect_notifications(Features& features, WebKitWebView* view, WindowId window);
// Shows a page's notification on the desktop (or nothing while notifications are muted); true
// when it is taken, so that WebKit shows none of its own.
bool show_page_notification(Features& features, WebKitWebView* view, WebKitNotification* notification);
// Tells the web context, before any page asks, that the service's origin may notify.
void init_notification_permissions(Features& features, WebKitWebContext* context);
// Sets or clears the launcher's badge and urgency from the main window's chat page title.
void update_title_badge(Features& features, WebKitWebView* view);
// Sets or clears a window's call for attention: its urgency hint, and on Wayland, where the
// hint has no effect, the launcher's urgent flag.
void set_needs_attention(Features& features, GtkWindow* window, bool wanted);
// Applies the remembered zoom to the view and follows the zoom keys (Ctrl with +, - and 0) and
// Ctrl with the wheel.
void connect_zoom_keys(Features& features, WebKitWebView* view);
// Ctrl+Q, Ctrl+W, Ctrl+R, F5, Ctrl+Shift+R and Ctrl+F, each unless the page took the key.
void connect_shortcuts(Features& features, WebKitWebView* view);
// Gives the window the Tovra mark: the themed icon when installed, else the program's renderings.
void set_window_mark(Features& features, GtkWindow* window);
// Paints the window in the start page's background until its page paints.
void set_window_background(Features& features, GtkWindow* window);
// Puts the window's content into an overlay with a label for the hovered link's address.
void add_link_overlay(GtkWindow* window);
// The window's overlay over its content, for the native bars above the page.
inline constexpr const char* kOverlayKey = "tovra-overlay";
// Shows the find bar over the view's page (Ctrl+F) and puts the keyboard in it.
void open_find_bar(WebKitWebView* view);
// Shows the address of the link under the pointer in its window's overlay.
void connect_link_overlay(WebKitWebView* view);
// Decides a page's permission request: the service's microphone, camera and screen requests
// by the remembered answers or a dialog, everything else denied; always true (taken).
bool decide_permission(Features& features, WebKitWebView* view, WebKitPermissionRequest* request);
// Lets the service's page ask for the files dropped on it, through a script and a handler of
// their own world.
void connect_service_drops(Features& features, WebKitWebView* view);
// Follows a download that has begun: where it goes, its progress and its notification at the end.
void handle_download(Features& features, WebKitDownload* download);
// Turns WebRTC on for the view's calls; where WebKitGTK has none, the service's top frame tells
// the person once per run, when it starts a call, that calls need one built with it.
void connect_calls(Features& features, WebKitWebView* view);
// Turns on WebKit's spell checking in the languages the person chose, or those of the user's
// locale, with the words the person added.
void enable_spell_checking(const Features& features, WebKitWebContext* context);
// Gives a text field's context menu "Add to dictionary" for a misspelt word and the Languages
// submenu.
void connect_spelling_menu(WebKitWebView* view);
// Turns it on for the view's context at the first key or button pressed in the view: the
// dictionaries are several MiB that only editing needs, and no text is edited before.
void enable_spell_checking_on_first_input(const Features& features, WebKitWebView* view);

// Sends a desktop notification; `actions` are (key, label) pairs. Asynchronous: the entry is
// recorded once the service has answered with its id.
void send_notification(Features& features, const std::string& summary, const std::string& body,
                       std::vector<std::pair<std::string, std::string>> actions, Features::Shown shown);

}  // namespace tovra::native
