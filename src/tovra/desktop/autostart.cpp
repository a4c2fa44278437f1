/*
 * Switches starting at login on or off by one of two routes. Outside a Flatpak sandbox a desktop
 * entry is written or removed and the callback runs before the call returns. Inside one, a D-Bus
 * request goes to the Background portal and the answer normally comes later, as a signal. Either
 * way the callback gets true for on, false for off, or an error text. A PortalRequest carries the
 * callback through the portal route and is freed by the handler that finishes it.
 */
#include "tovra/desktop/autostart.hpp"

#include <fmt/format.h>
#include <gio/gio.h>
#include <unistd.h>

#include <memory>
#include <system_error>

#include "kestu/util/atomic_file.hpp"
#include "kestu/util/log.hpp"
#include "kestu/util/task/boundary.hpp"

namespace tovra {

namespace {

constexpr const char* kPortalName = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kBackground = "org.freedesktop.portal.Background";
constexpr const char* kRequest = "org.freedesktop.portal.Request";

using Done = std::function<void(std::expected<bool, std::string>)>;

struct PortalRequest {
  GDBusConnection* bus = nullptr;
  guint subscription = 0;
  bool enabled = false;
  Done done;
  // Unsubscribing needs the connection, so it comes before the reference is dropped. The
  // subscription holds a raw pointer to this object and must not outlive it.
  ~PortalRequest() {
    if (subscription) g_dbus_connection_signal_unsubscribe(bus, subscription);
    if (bus) g_object_unref(bus);
  }
};

// The portal answers on a request object whose path it derives from the caller's bus name and
// the handle token, so the subscription is made on that path before the call is sent.
std::string request_path(GDBusConnection* bus, const std::string& token) {
  // A unique name of ":1.42" with the token "tovra_autostart_7" gives a path ending in
  // "1_42/tovra_autostart_7".
  std::string sender = g_dbus_connection_get_unique_name(bus);
  if (!sender.empty() && sender.front() == ':') sender.erase(0, 1);
  for (char& c : sender)
    if (c == '.') c = '_';
  return fmt::format("/org/freedesktop/portal/desktop/request/{}/{}", sender, token);
}

void on_response(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
                 gpointer data) noexcept {
  // Takes ownership back from the subscription: the request is deleted on return, which also ends
  // the subscription.
  std::unique_ptr<PortalRequest> request(static_cast<PortalRequest*>(data));
  (void)kestu::util::guarded("the background portal's answer", [&] {
    guint32 response = 2;
    GVariant* results = nullptr;
    // The @ format hands out a new reference to the dictionary, so it is released below. If the
    // dictionary has no autostart key, the value stays FALSE and is reported as off.
    g_variant_get(parameters, "(u@a{sv})", &response, &results);
    gboolean autostart = FALSE;
    if (results) {
      g_variant_lookup(results, "autostart", "b", &autostart);
      g_variant_unref(results);
    }
    if (response != 0) request->done(std::unexpected(std::string("the desktop refused to run Tovra in the background")));
    else request->done(autostart == TRUE);
  });
}

void ask_portal(bool enabled, Done done) {
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (!bus) {
    std::string why = error ? error->message : "no session bus";
    g_clear_error(&error);
    done(std::unexpected(why));
    return;
  }
  // The token is the last element of the request path, so the random number keeps the answers of
  // overlapping requests apart.
  const std::string token = fmt::format("tovra_autostart_{}", g_random_int());
  // The request takes over the bus reference obtained above; its destructor releases it.
  auto* request = new PortalRequest{bus, 0, enabled, std::move(done)};
  request->subscription = g_dbus_connection_signal_subscribe(
      bus, kPortalName, kRequest, "Response", request_path(bus, token).c_str(), nullptr,
      G_DBUS_SIGNAL_FLAGS_NO_MATCH_RULE, on_response, request, nullptr);
  GVariantBuilder options;
  g_variant_builder_init(&options, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
  g_variant_builder_add(&options, "{sv}", "reason", g_variant_new_string("Start Tovra when you log in"));
  // Switching off uses the same call with FALSE here, so both directions share one answer path.
  g_variant_builder_add(&options, "{sv}", "autostart", g_variant_new_boolean(enabled));
  // Has to match the Exec line in autostart_entry, so that both routes start the client hidden.
  const char* const command[] = {"tovra", "--background", nullptr};
  g_variant_builder_add(&options, "{sv}", "commandline", g_variant_new_strv(command, -1));
  g_variant_builder_add(&options, "{sv}", "dbus-activatable", g_variant_new_boolean(FALSE));
  g_dbus_connection_call(
      bus, kPortalName, kPortalPath, kBackground, "RequestBackground", g_variant_new("(sa{sv})", "", &options),
      G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
      +[](GObject* source, GAsyncResult* result, gpointer data) noexcept {
        GError* failure = nullptr;
        GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &failure);
        // A reply only means the portal accepted the call. The request must stay alive here,
        // because the signal handler still needs it and will free it.
        if (reply) {
          g_variant_unref(reply);
          return;  // the answer comes with the Response signal
        }
        // After a failed call no answer is expected, so this callback takes ownership, reports the
        // error and drops the subscription.
        std::unique_ptr<PortalRequest> pending(static_cast<PortalRequest*>(data));
        std::string why = failure ? failure->message : "no answer";
        g_clear_error(&failure);
        (void)kestu::util::guarded("the background portal", [&] { pending->done(std::unexpected(why)); });
      },
      request);
}

}  // namespace

std::string autostart_entry(std::string_view application_name, std::string_view icon_name) {
  return fmt::format(
      "[Desktop Entry]\n"
      "Type=Application\n"
      "Name={}\n"
      "Exec=tovra --background\n"
      "Icon={}\n"
      "Terminal=false\n"
      "X-GNOME-Autostart-enabled=true\n",
      application_name, icon_name);
}

std::filesystem::path autostart_file(const std::filesystem::path& config_home, std::string_view desktop_entry) {
  return config_home / "autostart" / std::string(desktop_entry);
}

// Flatpak places this file at the root of each sandbox, so its presence is the test.
bool in_flatpak_sandbox() { return ::access("/.flatpak-info", F_OK) == 0; }

void set_start_at_login(bool enabled, std::string_view application_name, std::string_view icon_name,
                        const std::filesystem::path& entry, Done done) {
  if (in_flatpak_sandbox()) {
    ask_portal(enabled, std::move(done));
    return;
  }
  if (enabled) {
    if (auto r = kestu::util::write_file_atomically(entry, autostart_entry(application_name, icon_name)); !r)
      return done(std::unexpected(std::move(r.error().message)));
    return done(true);
  }
  std::error_code ec;
  // Removing a file that does not exist sets no error, so switching off twice still reports false
  // and not a failure.
  std::filesystem::remove(entry, ec);
  if (ec) return done(std::unexpected(fmt::format("cannot remove {}: {}", entry.string(), ec.message())));
  done(false);
}

}  // namespace tovra
