// Web notifications of the service page, shown by the desktop's notification service over
// the session bus, so that they carry the application's own name and icon and a click can
// bring the window back.
#include <fmt/format.h>

#include <algorithm>
#include <utility>

#include "kestu/runtime/log.hpp"
#include "kestu/runtime/window/activation.hpp"
#include "kestu/util/log.hpp"
#include "kestu/util/task/boundary.hpp"
#include "tovra/native/features.hpp"
#include "tovra/service/page_scripts.hpp"

namespace tovra::native {

namespace {

constexpr const char* kName = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";

using kestu::runtime::log_error;
namespace util = kestu::util;

void open_with_default(const std::string& uri) {
  GError* error = nullptr;
  if (!g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error)) {
    log_error(fmt::format("cannot open {}: {}", uri, error ? error->message : "unknown error"));
    g_clear_error(&error);
  }
}

void run_file_action(const Features& features, const std::string& action, const std::string& file) {
  const auto& hook = action == "open" ? features.config->open_file : features.config->reveal_file;
  if (hook) {
    (void)util::guarded("download action", [&] { hook(file); });
    return;
  }
  const std::string target = action == "open" ? file : std::filesystem::path(file).parent_path().string();
  if (gchar* uri = g_filename_to_uri(target.c_str(), nullptr, nullptr)) {
    open_with_default(uri);
    g_free(uri);
  }
}

// A record only its own server may act on: another client on the bus can send these signals too.
Features::Record* record_from(Features& features, const gchar* sender, guint32 id) {
  auto it = features.notifications.find(id);
  if (it == features.notifications.end()) return nullptr;
  if (!sender || it->second.server != sender) {
    util::log_warn(fmt::format("ignored a signal about notification {} from {}, which did not show it", id,
                         sender ? sender : "an unknown sender"));
    return nullptr;
  }
  return &it->second;
}

void on_action_invoked(GDBusConnection*, const gchar* sender, const gchar*, const gchar*, const gchar*,
                       GVariant* parameters, gpointer data) noexcept {
  auto* features = static_cast<Features*>(data);
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)"))) return;
  (void)util::guarded("notification action", [&] {
    guint32 id = 0;
    const gchar* action = nullptr;
    g_variant_get(parameters, "(u&s)", &id, &action);
    Features::Record* record = record_from(*features, sender, id);
    if (!record) return;
    const Features::Shown shown = record->shown;
    if (!shown.file.empty()) {
      if (std::string_view(action) == "open" || std::string_view(action) == "show")
        run_file_action(*features, action, shown.file);
      return;
    }
    // The server's token for this click, when it sent one: without it a Wayland compositor
    // does not hand the focus over.
    const std::string token = std::exchange(record->activation_token, {});
    if (GtkWindow* window = features->host->window(shown.window)) {
      set_needs_attention(*features, window, false);
      kestu::runtime::present_window(window, token);
    }
    // The page's onclick runs; the service closes the bubble itself.
    if (shown.notification) webkit_notification_clicked(shown.notification.get());
  });
}

// Sent by the server just before it reports the click on a notification (ActionInvoked).
void on_activation_token(GDBusConnection*, const gchar* sender, const gchar*, const gchar*, const gchar*,
                         GVariant* parameters, gpointer data) noexcept {
  auto* features = static_cast<Features*>(data);
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)"))) return;
  (void)util::guarded("notification activation token", [&] {
    guint32 id = 0;
    const gchar* token = nullptr;
    g_variant_get(parameters, "(u&s)", &id, &token);
    if (Features::Record* record = record_from(*features, sender, id)) record->activation_token = token;
  });
}

void on_closed(GDBusConnection*, const gchar* sender, const gchar*, const gchar*, const gchar*, GVariant* parameters,
               gpointer data) noexcept {
  auto* features = static_cast<Features*>(data);
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(uu)"))) return;
  (void)util::guarded("notification closed", [&] {
    guint32 id = 0, reason = 0;
    g_variant_get(parameters, "(uu)", &id, &reason);
    if (!record_from(*features, sender, id)) return;
    // Keep the WebKit object alive until after the page has been told.
    auto it = features->notifications.find(id);
    auto entry = std::move(it->second);
    features->notifications.erase(it);
    if (entry.shown.notification) webkit_notification_close(entry.shown.notification.get());
  });
}

GDBusConnection* notification_bus(Features& features) {
  if (features.bus) return features.bus;
  GError* error = nullptr;
  // Subscriptions are made once, the first time a notification is shown.
  features.bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (!features.bus) {
    log_error(fmt::format("no session bus for notifications: {}", error ? error->message : "unknown error"));
    g_clear_error(&error);
    return nullptr;
  }
  // GLib matches the well-known name to its owner; each record still names its own server.
  features.action_subscription = g_dbus_connection_signal_subscribe(features.bus, kName, kName, "ActionInvoked", kPath,
                                                                    nullptr, G_DBUS_SIGNAL_FLAGS_NONE, on_action_invoked,
                                                                    &features, nullptr);
  features.closed_subscription = g_dbus_connection_signal_subscribe(features.bus, kName, kName, "NotificationClosed",
                                                                    kPath, nullptr, G_DBUS_SIGNAL_FLAGS_NONE, on_closed,
                                                                    &features, nullptr);
  features.token_subscription = g_dbus_connection_signal_subscribe(features.bus, kName, kName, "ActivationToken", kPath,
                                                                   nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
                                                                   on_activation_token, &features, nullptr);
  return features.bus;
}

void close_bubble(GDBusConnection* bus, guint32 id) {
  g_dbus_connection_call(bus, kName, kPath, kName, "CloseNotification", g_variant_new("(u)", id), nullptr,
                         G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
}

// The page closing its notification (notification.close()) takes the bubble away too.
void on_page_closed(WebKitNotification* notification, gpointer data) noexcept {
  auto* features = static_cast<Features*>(data);
  (void)util::guarded("closing a notification", [&] {
    g_object_set_data(G_OBJECT(notification), "tovra-closed", GINT_TO_POINTER(1));
    const guint32 id = GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(notification), "tovra-notification-id"));
    auto it = features->notifications.find(id);
    // Not shown yet, the service closed it first, or the record was dropped as the oldest.
    if (it == features->notifications.end() || it->second.shown.notification.get() != notification) return;
    // Dropping the entry first: the service's NotificationClosed then finds nothing to close.
    auto entry = std::move(it->second);
    features->notifications.erase(it);
    close_bubble(features->bus, id);
  });
}

// Keeps the newest records; the server may keep its bubbles, but a click on one of the
// oldest then does nothing.
void record(Features& features, guint32 id, Features::Record entry) {
  entry.order = features.next_notification_order++;
  features.notifications.insert_or_assign(id, std::move(entry));
  while (features.notifications.size() > Features::kMaxNotifications) {
    auto oldest = std::min_element(features.notifications.begin(), features.notifications.end(),
                                   [](const auto& a, const auto& b) { return a.second.order < b.second.order; });
    features.notifications.erase(oldest);
  }
}

struct PendingNotify {
  Features* features;
  Features::Shown shown;
};

void on_notify_reply(GObject* source, GAsyncResult* result, gpointer data) noexcept {
  std::unique_ptr<PendingNotify> pending(static_cast<PendingNotify*>(data));
  GError* error = nullptr;
  GDBusMessage* reply = g_dbus_connection_send_message_with_reply_finish(G_DBUS_CONNECTION(source), result, &error);
  GVariant* body = reply ? g_dbus_message_get_body(reply) : nullptr;
  if (reply && !g_dbus_message_to_gerror(reply, &error) && !(body && g_variant_is_of_type(body, G_VARIANT_TYPE("(u)"))))
    error = g_error_new_literal(G_DBUS_ERROR, G_DBUS_ERROR_INVALID_SIGNATURE, "the answer carries no id");
  if (error) {
    log_error(fmt::format("the notification service refused a notification: {}", error->message));
    g_clear_error(&error);
    if (reply) g_object_unref(reply);
    return;
  }
  (void)util::guarded("recording a notification", [&] {
    guint32 id = 0;
    g_variant_get(body, "(u)", &id);
    // The unique name that answered: the owner of the service's name when this was sent.
    const char* server = g_dbus_message_get_sender(reply);
    Features* features = pending->features;
    if (WebKitNotification* n = pending->shown.notification.get()) {
      g_object_set_data(G_OBJECT(n), "tovra-notification-id", GUINT_TO_POINTER(id));
      // Closed by the page before the service had answered.
      if (g_object_get_data(G_OBJECT(n), "tovra-closed")) {
        close_bubble(features->bus, id);
        return;
      }
    }
    record(*features, id, {std::move(pending->shown), server ? server : "", 0, {}});
  });
  g_object_unref(reply);
}

void notify(Features& features, GDBusConnection* bus, const std::string& summary, const std::string& body,
            const std::vector<std::pair<std::string, std::string>>& actions, Features::Shown shown) {
  const ServiceConfig& config = *features.config;
  GVariantBuilder action_list;
  g_variant_builder_init(&action_list, G_VARIANT_TYPE("as"));
  for (const auto& [key, label] : actions) {
    g_variant_builder_add(&action_list, "s", key.c_str());
    g_variant_builder_add(&action_list, "s", label.c_str());
  }
  GVariantBuilder hints;
  g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
  std::string entry = config.desktop_entry;
  if (entry.ends_with(".desktop")) entry.resize(entry.size() - 8);
  if (!entry.empty()) g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string(entry.c_str()));
  // The page's text is text: a server that reads markup in the body must not see tags in it.
  gchar* escaped = features.body_markup == Features::BodyMarkup::Parsed ? g_markup_escape_text(body.c_str(), -1)
                                                                                : nullptr;
  // The themed icon by name and no image: a server shows an image in place of the
  // application's icon, as if it were a picture the message carried.
  GVariant* parameters = g_variant_new("(susssasa{sv}i)", config.application_name.c_str(), 0u, config.icon_name.c_str(),
                                       summary.c_str(), escaped ? escaped : body.c_str(), &action_list, &hints, -1);
  g_free(escaped);
  // Sent as a message so that the reply names the server that took the notification.
  GDBusMessage* message = g_dbus_message_new_method_call(kName, kPath, kName, "Notify");
  g_dbus_message_set_body(message, parameters);
  g_dbus_connection_send_message_with_reply(bus, message, G_DBUS_SEND_MESSAGE_FLAGS_NONE, -1, nullptr, nullptr,
                                            on_notify_reply, new PendingNotify{&features, std::move(shown)});
  g_object_unref(message);
}

void on_capabilities(GObject* source, GAsyncResult* result, gpointer data) noexcept {
  auto* features = static_cast<Features*>(data);
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
  bool markup = false;
  if (reply) {
    GVariantIter* capabilities = nullptr;
    g_variant_get(reply, "(as)", &capabilities);
    const gchar* capability = nullptr;
    while (g_variant_iter_next(capabilities, "&s", &capability)) markup = markup || std::string_view(capability) == "body-markup";
    g_variant_iter_free(capabilities);
    g_variant_unref(reply);
  } else {
    // Without an answer the body goes as plain text, which every server shows as written.
    util::log_warn(fmt::format("the notification service names no capabilities: {}", error ? error->message : "unknown"));
    g_clear_error(&error);
  }
  features->body_markup = markup ? Features::BodyMarkup::Parsed : Features::BodyMarkup::Plain;
  (void)util::guarded("sending notifications", [&] {
    auto waiting = std::move(features->waiting_for_capabilities);
    features->waiting_for_capabilities.clear();
    for (auto& w : waiting) notify(*features, features->bus, w.summary, w.body, w.actions, std::move(w.shown));
  });
}

gboolean on_window_focus(GtkWidget* widget, GdkEventFocus*, gpointer data) noexcept {
  (void)util::guarded("attention on focus", [&] {
    set_needs_attention(*static_cast<Features*>(data), GTK_WINDOW(widget), false);
  });
  return FALSE;
}

}  // namespace

bool show_page_notification(Features& features, WebKitWebView* view, WebKitNotification* notification) {
  // Muted: handled, so WebKit shows nothing of its own either; the page's notification stays
  // open until the page closes it, as one the server dropped would.
  bool muted = false;
  (void)util::guarded("muted notifications", [&] {
    muted = features.config->notifications_muted && features.config->notifications_muted();
  });
  if (muted) return true;
  const WindowId window_id = window_of(features, view);
  // A window in the background asks for attention as well.
  if (GtkWindow* window = features.host->window(window_id); window && !gtk_window_is_active(window))
    set_needs_attention(features, window, true);
  (void)util::guarded("showing a notification", [&] {
    const char* title = webkit_notification_get_title(notification);
    const char* body = webkit_notification_get_body(notification);
    g_signal_connect(notification, "closed", G_CALLBACK(on_page_closed), &features);
    send_notification(features, title ? title : "", body ? body : "", {{"default", "Open"}},
                      {GObjectPtr<WebKitNotification>::ref(notification), window_id, {}});
  });
  return true;
}

void send_notification(Features& features, const std::string& summary, const std::string& body,
                       std::vector<std::pair<std::string, std::string>> actions, Features::Shown shown) {
  GDBusConnection* bus = notification_bus(features);
  if (!bus) return;
  using Markup = Features::BodyMarkup;
  if (features.body_markup == Markup::Plain || features.body_markup == Markup::Parsed) {
    notify(features, bus, summary, body, actions, std::move(shown));
    return;
  }
  features.waiting_for_capabilities.push_back({summary, body, std::move(actions), std::move(shown)});
  if (features.body_markup == Markup::Asking) return;
  features.body_markup = Markup::Asking;
  g_dbus_connection_call(bus, kName, kPath, kName, "GetCapabilities", nullptr, G_VARIANT_TYPE("(as)"),
                         G_DBUS_CALL_FLAGS_NONE, -1, nullptr, on_capabilities, &features);
}

void init_notification_permissions(Features& features, WebKitWebContext* context) {
  WebKitSecurityOrigin* origin = webkit_security_origin_new_for_uri(features.config->origin.c_str());
  GList* allowed = g_list_append(nullptr, origin);
  webkit_web_context_initialize_notification_permissions(context, allowed, nullptr);
  g_list_free(allowed);
  webkit_security_origin_unref(origin);
}

void connect_notifications(Features& features, WebKitWebView* view, WindowId window_id) {
  if (auto source = service::render_notifications_script(features.config->origin)) {
    kestu::runtime::add_user_script(view, *source, {.all_frames = true, .world = {}});
  } else {
    log_error(fmt::format("no notification permission answers for the service's page: {}", source.error()));
  }
  if (GtkWindow* window = features.host->window(window_id)) {
    // Once per window, however many web views it holds.
    if (!g_object_get_data(G_OBJECT(window), "tovra-urgency-reset")) {
      g_object_set_data(G_OBJECT(window), "tovra-urgency-reset", GINT_TO_POINTER(1));
      g_signal_connect(window, "focus-in-event", G_CALLBACK(on_window_focus), &features);
    }
  }
}

}  // namespace tovra::native
