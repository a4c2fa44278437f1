// The test's stand-in for the desktop's notification service and launcher, on the private
// session bus: owns org.freedesktop.Notifications and writes one line per event to the log
// file it is given:
//   notify <id> app=<name> icon=<icon> summary=<s> body=<b> actions=<k,k> image=<w>x<h>|path:<p>|- entry=<desktop-entry>
//   launcher <app-uri> count=<n|-> visible=<0|1|-> urgent=<0|1|-> progress=<f|-> progress-visible=<0|1|->
// The test activates a notification with
//   gdbus call --session --dest org.freedesktop.Notifications --object-path /org/freedesktop/Notifications
//     --method org.kestu.Test.Invoke <id> <action>
// which emits ActionInvoked as a notification bubble does when it is clicked,
//   ... --method org.kestu.Test.InvokeWithToken <id> <action> <token>
// which emits ActivationToken with <token> first, as a server on Wayland does for a click, and
//   ... --method org.kestu.Test.Forge <signal> <id> <action>
// which sends ActionInvoked or NotificationClosed about <id> from a second bus connection: a
// client that does not own the service's name, as any program on the session bus could.
// With --markup the service advertises "body-markup" (bodies are markup, not plain text); each
// GetCapabilities call is logged as "capabilities".
#include <gio/gio.h>

#include <cstdio>
#include <string>

namespace {

// main opens this before it asks for the bus name, so the handlers can write to it without a null
// check.
FILE* log_file = nullptr;
// Starts at 1 because the notification specification does not allow 0 as an id.
guint32 g_next_id = 1;
GDBusConnection* g_bus = nullptr;
bool g_markup = false;

// GDBus checks incoming calls against this description before on_call runs, so each signature here
// must agree with the g_variant_get format and the reply type in the matching branch.
constexpr const char* kXml =
    "<node><interface name='org.freedesktop.Notifications'>"
    "<method name='Notify'><arg type='s' direction='in'/><arg type='u' direction='in'/><arg type='s' direction='in'/>"
    "<arg type='s' direction='in'/><arg type='s' direction='in'/><arg type='as' direction='in'/>"
    "<arg type='a{sv}' direction='in'/><arg type='i' direction='in'/><arg type='u' direction='out'/></method>"
    "<method name='CloseNotification'><arg type='u' direction='in'/></method>"
    "<method name='GetCapabilities'><arg type='as' direction='out'/></method>"
    "<method name='GetServerInformation'><arg type='s' direction='out'/><arg type='s' direction='out'/>"
    "<arg type='s' direction='out'/><arg type='s' direction='out'/></method>"
    "<signal name='ActionInvoked'><arg type='u'/><arg type='s'/></signal>"
    "<signal name='NotificationClosed'><arg type='u'/><arg type='u'/></signal>"
    "<signal name='ActivationToken'><arg type='u'/><arg type='s'/></signal>"
    "</interface><interface name='org.kestu.Test'>"
    "<method name='Invoke'><arg type='u' direction='in'/><arg type='s' direction='in'/></method>"
    "<method name='InvokeWithToken'><arg type='u' direction='in'/><arg type='s' direction='in'/>"
    "<arg type='s' direction='in'/></method>"
    "<method name='Forge'><arg type='s' direction='in'/><arg type='u' direction='in'/>"
    "<arg type='s' direction='in'/></method>"
    "</interface></node>";

// Flushes after each line, so a test that polls the file sees an event at once and not when the
// buffer fills.
void line(const std::string& text) {
  std::fprintf(log_file, "%s\n", text.c_str());
  std::fflush(log_file);
}

// Serves both interfaces of kXml. Each branch has to answer the invocation exactly once, and
// signals go out on the object path the call came in on.
void on_call(GDBusConnection* bus, const gchar*, const gchar* path, const gchar* interface, const gchar* method,
             GVariant* params, GDBusMethodInvocation* invocation, gpointer) {
  const std::string m = method;
  if (m == "Notify") {
    const gchar *app, *icon, *summary, *body;
    guint32 replaces;
    GVariantIter* actions;
    GVariant* hints;
    gint32 timeout;
    // The "&s" strings point into params and are not freed, while the actions iterator and the
    // hints reference belong to this function and are released below.
    g_variant_get(params, "(&su&s&s&sas@a{sv}i)", &app, &replaces, &icon, &summary, &body, &actions, &hints, &timeout);
    std::string keys;
    const gchar* action;
    // The array alternates keys and labels, so only even positions are logged: [default, Open,
    // reply, Answer] gives "default,reply".
    for (int i = 0; g_variant_iter_next(actions, "&s", &action); ++i)
      if (i % 2 == 0) keys += (keys.empty() ? "" : ",") + std::string(action);
    g_variant_iter_free(actions);
    std::string image = "-", entry = "-";
    gint32 w = 0, h = 0;
    // Raw image data wins over a path. Data of another type counts as absent, so the lookup then
    // falls through to image-path, and "-" stays if neither is there.
    if (GVariant* data = g_variant_lookup_value(hints, "image-data", G_VARIANT_TYPE("(iiibiiay)"))) {
      g_variant_get_child(data, 0, "i", &w);
      g_variant_get_child(data, 1, "i", &h);
      image = std::to_string(w) + "x" + std::to_string(h);
      g_variant_unref(data);
    } else if (const gchar* image_path = nullptr; g_variant_lookup(hints, "image-path", "&s", &image_path)) {
      image = std::string("path:") + image_path;
    }
    // Borrowed from hints, so it has to be copied into entry before hints is released.
    const gchar* e = nullptr;
    if (g_variant_lookup(hints, "desktop-entry", "&s", &e)) entry = e;
    g_variant_unref(hints);
    // Every Notify takes a fresh id, even one that names a notification to replace: two calls with
    // the same replaces value are logged as, say, 1 and 2.
    const guint32 id = g_next_id++;
    // Logged before the reply, so a caller that has its id can already find the line in the file.
    line("notify " + std::to_string(id) + " app=" + app + " icon=" + icon + " summary=" + summary + " body=" + body +
         " actions=" + keys + " image=" + image + " entry=" + entry);
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", id));
  } else if (m == "CloseNotification") {
    guint32 id;
    g_variant_get(params, "(u)", &id);
    line("close " + std::to_string(id));
    // Sent for whatever id was asked, since no list of open notifications is kept. Reason 3 is the
    // specification's value for a notification closed by this call.
    g_dbus_connection_emit_signal(bus, nullptr, path, "org.freedesktop.Notifications", "NotificationClosed",
                                  g_variant_new("(uu)", id, 3u), nullptr);
    g_dbus_method_invocation_return_value(invocation, nullptr);
  } else if (m == "GetCapabilities") {
    line("capabilities");
    const gchar* plain[] = {"actions", "body", nullptr};
    const gchar* markup[] = {"actions", "body", "body-markup", nullptr};
    // "^as" reads up to the terminating nullptr, so both arrays must keep it as their last
    // element.
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(^as)", g_markup ? markup : plain));
  } else if (m == "GetServerInformation") {
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(ssss)", "stub", "kestu", "1", "1.2"));
  } else if (m == "Invoke" && std::string(interface) == "org.kestu.Test") {
    guint32 id;
    const gchar* action;
    g_variant_get(params, "(u&s)", &id, &action);
    // The null destination broadcasts the signal. Neither id nor action is compared with an
    // earlier Notify, so a test can also invoke ones that were never offered.
    g_dbus_connection_emit_signal(bus, nullptr, path, "org.freedesktop.Notifications", "ActionInvoked",
                                  g_variant_new("(us)", id, action), nullptr);
    g_dbus_method_invocation_return_value(invocation, nullptr);
  } else if (m == "InvokeWithToken" && std::string(interface) == "org.kestu.Test") {
    guint32 id;
    const gchar *action, *token;
    g_variant_get(params, "(u&s&s)", &id, &action, &token);
    // Both signals leave on one connection, which keeps their order, so the client holds the token
    // by the time it handles the action.
    g_dbus_connection_emit_signal(bus, nullptr, path, "org.freedesktop.Notifications", "ActivationToken",
                                  g_variant_new("(us)", id, token), nullptr);
    g_dbus_connection_emit_signal(bus, nullptr, path, "org.freedesktop.Notifications", "ActionInvoked",
                                  g_variant_new("(us)", id, action), nullptr);
    g_dbus_method_invocation_return_value(invocation, nullptr);
  } else if (m == "Forge" && std::string(interface) == "org.kestu.Test") {
    const gchar *signal, *action;
    guint32 id;
    g_variant_get(params, "(&su&s)", &signal, &id, &action);
    GError* error = nullptr;
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    // A private connection is needed here: g_bus_get_sync would hand back the shared one, whose
    // unique name owns the service. The message bus flag makes it register with the bus and
    // receive a unique name of its own.
    GDBusConnection* other =
        address ? g_dbus_connection_new_for_address_sync(
                      address,
                      GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                           G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                      nullptr, nullptr, &error)
                : nullptr;
    g_free(address);
    if (!other) {
      // Either the address lookup or the connection attempt has set error. The reply copies it, so
      // it is still freed here, and the return keeps the call from being answered twice.
      g_dbus_method_invocation_return_gerror(invocation, error);
      g_error_free(error);
      return;
    }
    // The argument types follow the signal: NotificationClosed carries a reason number and leaves
    // action unused, while any other name gets the action string.
    GVariant* args = std::string(signal) == "NotificationClosed" ? g_variant_new("(uu)", id, 2u)
                                                                  : g_variant_new("(us)", id, action);
    g_dbus_connection_emit_signal(other, nullptr, path, "org.freedesktop.Notifications", signal, args, nullptr);
    // On the bus before the answer, so that what the test does next comes after it.
    g_dbus_connection_flush_sync(other, nullptr, nullptr);
    // Logs the sender's unique name, which has to be read before the connection is released below.
    line(std::string("forged ") + signal + " " + std::to_string(id) + " from " + g_dbus_connection_get_unique_name(other));
    g_dbus_connection_close_sync(other, nullptr, nullptr);
    g_object_unref(other);
    g_dbus_method_invocation_return_value(invocation, nullptr);
  } else {
    g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD, "no %s", method);
  }
}

// Turns one launcher property into log text. A missing key gives "-", a double prints six decimals
// (0.5 becomes "0.500000"), and a type not handled here, such as a 32-bit count, gives "?" so that
// the mismatch shows in the log.
std::string prop(GVariant* props, const char* key) {
  GVariant* v = g_variant_lookup_value(props, key, nullptr);
  if (!v) return "-";
  std::string out;
  if (g_variant_is_of_type(v, G_VARIANT_TYPE_INT64)) out = std::to_string(g_variant_get_int64(v));
  else if (g_variant_is_of_type(v, G_VARIANT_TYPE_BOOLEAN)) out = g_variant_get_boolean(v) ? "1" : "0";
  else if (g_variant_is_of_type(v, G_VARIANT_TYPE_DOUBLE)) out = std::to_string(g_variant_get_double(v));
  else out = "?";
  g_variant_unref(v);
  return out;
}

void on_launcher(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* params, gpointer) {
  const gchar* uri;
  GVariant* props;
  g_variant_get(params, "(&s@a{sv})", &uri, &props);
  line(std::string("launcher ") + uri + " count=" + prop(props, "count") + " visible=" + prop(props, "count-visible") +
       " urgent=" + prop(props, "urgent") + " progress=" + prop(props, "progress") +
       " progress-visible=" + prop(props, "progress-visible"));
  g_variant_unref(props);
}

// Runs once the bus connection exists but before the name is requested, so the objects are in
// place when the first client finds the service.
void on_bus(GDBusConnection* bus, const gchar*, gpointer) {
  g_bus = bus;
  GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(kXml, nullptr);
  static const GDBusInterfaceVTable vtable{on_call, nullptr, nullptr, {}};
  for (int i = 0; info->interfaces[i]; ++i)
    g_dbus_connection_register_object(bus, "/org/freedesktop/Notifications", info->interfaces[i], &vtable, nullptr,
                                      nullptr, nullptr);
  // The null sender and path match Update signals from any program and any object, as launcher
  // entries come from the clients themselves.
  g_dbus_connection_signal_subscribe(bus, nullptr, "com.canonical.Unity.LauncherEntry", "Update", nullptr, nullptr,
                                     G_DBUS_SIGNAL_FLAGS_NONE, on_launcher, nullptr, nullptr);
}

void on_name(GDBusConnection*, const gchar*, gpointer) { line("ready"); }

// Also called when no bus connection could be made. Exiting keeps a test from running against some
// other notification service.
void on_lost(GDBusConnection*, const gchar*, gpointer) {
  std::fprintf(stderr, "notify_stub: could not own the notification service's name\n");
  std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  // With three arguments the first must be --markup, otherwise the usage text follows. A lone
  // "--markup" is taken as the log file's name.
  g_markup = argc == 3 && std::string(argv[1]) == "--markup";
  if (argc != 2 && !g_markup) {
    std::fprintf(stderr, "usage: notify_stub [--markup] <log file>\n");
    return 2;
  }
  // The log file is the last argument in both forms, and append mode keeps lines that are already
  // there.
  log_file = std::fopen(argv[argc - 1], "a");
  if (!log_file) return 2;
  // Returns at once. The callbacks run from the main loop below, after log_file and g_markup have
  // been set.
  g_bus_own_name(G_BUS_TYPE_SESSION, "org.freedesktop.Notifications", G_BUS_NAME_OWNER_FLAGS_NONE, on_bus, on_name,
                 on_lost, nullptr, nullptr);
  g_main_loop_run(g_main_loop_new(nullptr, FALSE));
}
