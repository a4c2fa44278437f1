// Stands in for a desktop's tray on the session bus (a StatusNotifierWatcher with a host), and
// reads the items that register with it as a tray host does:
//   sni_watcher serve <record>          owns org.kde.StatusNotifierWatcher; writes "ready" once it
//                                       does and "registered <bus name>" for every item; runs
//                                       until it is killed
//   sni_watcher item <bus name>         prints the item's properties, one "<name> <value>" a line
//                                       (ToolTip as "<icon>|<title>|<description>", IconPixmap as
//                                       its sizes), then "IconPixels" with "<w>x<h> <checksum>"
//                                       for each of the pixmaps, the checksum icon_pixels prints
//                                       for a rendered file
//   sni_watcher menu <bus name>         walks the menu (GetLayout) and prints each entry as
//                                       "<id> <type> <toggle-state or -> <label>"
//   sni_watcher click <bus name> <label> sends the entry with that label the "clicked" event
//   sni_watcher activate <bus name>     a click on the icon itself
#include <gio/gio.h>
#include <sys/prctl.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "pixel_checksum.hpp"

namespace {

// Runs in one of two roles, picked by main from the first argument. As the watcher, serve exports
// this interface and GDBus checks each incoming call against the XML before on_call sees it, so
// the handler can unpack its argument without testing the type. The handlers run from the main
// loop and share last_item and the record file. As a client, each request to an item goes through
// the blocking helper call(), on which property, menu_path, walk and click are built. The two
// roles are separate processes, so a client has to be given the bus name, for instance from a
// "registered" line.
const char* kWatcherXml =
    "<node><interface name='org.kde.StatusNotifierWatcher'>"
    "<method name='RegisterStatusNotifierItem'><arg type='s' direction='in'/></method>"
    "<method name='RegisterStatusNotifierHost'><arg type='s' direction='in'/></method>"
    "<property name='RegisteredStatusNotifierItems' type='as' access='read'/>"
    "<property name='IsStatusNotifierHostRegistered' type='b' access='read'/>"
    "<property name='ProtocolVersion' type='i' access='read'/>"
    "<signal name='StatusNotifierItemRegistered'><arg type='s'/></signal>"
    "<signal name='StatusNotifierItemUnregistered'><arg type='s'/></signal>"
    "<signal name='StatusNotifierHostRegistered'/>"
    "</interface></node>";

// Set once by serve before the main loop starts, because record() is called from callbacks that
// are not handed the path.
std::string record_path;
// Holds just the latest registration: a second item replaces the first, and nothing clears it when
// an item leaves the bus. Empty until the first one registers.
std::string last_item;

// Opens, appends and closes for each line, so a line is in the file as soon as this returns and
// none is lost in a buffer when the process is killed. Earlier content stays, and a file that
// cannot be opened drops the line silently.
void record(const std::string& line) {
  if (FILE* f = std::fopen(record_path.c_str(), "a")) {
    std::fprintf(f, "%s\n", line.c_str());
    std::fclose(f);
  }
}

void on_call(GDBusConnection* bus, const char* sender, const char*, const char*, const char* method, GVariant* params,
             GDBusMethodInvocation* invocation, gpointer) {
  if (g_strcmp0(method, "RegisterStatusNotifierItem") == 0) {
    // Borrowed from params by "&s", so it is copied into last_item and not freed. An item on
    // connection ":1.42" that passes "/StatusNotifierItem" is stored as ":1.42"; one that passes a
    // bus name is stored under that name.
    const char* service = nullptr;
    g_variant_get(params, "(&s)", &service);
    // An item may name its object path instead; its bus name is then the sender's.
    last_item = service[0] == '/' ? sender : service;
    record("registered " + last_item);
    g_dbus_connection_emit_signal(bus, nullptr, "/StatusNotifierWatcher", "org.kde.StatusNotifierWatcher",
                                  "StatusNotifierItemRegistered", g_variant_new("(s)", last_item.c_str()), nullptr);
  }
  // Host registrations arrive here too and need no more than this empty reply. Each invocation has
  // to be answered once, or the caller waits until its call times out.
  g_dbus_method_invocation_return_value(invocation, nullptr);
}

GVariant* on_property(GDBusConnection*, const char*, const char*, const char*, const char* name, GError**, gpointer) {
  if (g_strcmp0(name, "RegisteredStatusNotifierItems") == 0) {
    const char* items[] = {last_item.c_str(), nullptr};
    // The explicit length gives an empty array before any registration, instead of an array
    // holding one empty string.
    return g_variant_new_strv(items, last_item.empty() ? 0 : 1);
  }
  if (g_strcmp0(name, "IsStatusNotifierHostRegistered") == 0) return g_variant_new_boolean(TRUE);
  // What remains of the declared properties is ProtocolVersion, reported as 0.
  return g_variant_new_int32(0);
}

const GDBusInterfaceVTable kVtable = {on_call, on_property, nullptr, {}};

int serve(const char* record_file) {
  record_path = record_file;
  // The kernel sends SIGTERM when the parent dies, so the watcher does not outlive a test run that
  // crashed and keep the bus name.
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (!bus) return 1;
  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kWatcherXml, nullptr);
  // Exported before the name is requested: whoever sees "ready" or the name's new owner can call
  // the object at once.
  g_dbus_connection_register_object(bus, "/StatusNotifierWatcher", node->interfaces[0], &kVtable, nullptr, nullptr,
                                    nullptr);
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  // With DO_NOT_QUEUE a name that is already owned is refused rather than waited for. The second
  // callback then records the loss and ends the loop, as it also does if the name is lost later.
  g_bus_own_name_on_connection(
      bus, "org.kde.StatusNotifierWatcher", G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE,
      [](GDBusConnection*, const char*, gpointer) { record("ready"); },
      [](GDBusConnection*, const char*, gpointer l) {
        record("lost the name");
        g_main_loop_quit(static_cast<GMainLoop*>(l));
      },
      loop, nullptr);
  g_main_loop_run(loop);
  // Reached only after the loop has quit, which happens when the name is lost, so it counts as a
  // failure.
  return 1;
}

// Blocks for up to 10000 ms. NO_AUTO_START keeps the bus from launching a program to own the name,
// so an absent item is reported as an error. A floating args is consumed by the call; the caller
// owns the reply and must unref it. On failure the error goes to stderr and the result is null, so
// callers just pass the failure on.
GVariant* call(GDBusConnection* bus, const char* name, const char* path, const char* iface, const char* method,
               GVariant* args) {
  GError* error = nullptr;
  GVariant* reply =
      g_dbus_connection_call_sync(bus, name, path, iface, method, args, nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START,
                                  10000, nullptr, &error);
  if (!reply) {
    std::fprintf(stderr, "%s.%s: %s\n", iface, method, error->message);
    g_error_free(error);
  }
  return reply;
}

GVariant* property(GDBusConnection* bus, const char* name, const char* path, const char* iface, const char* prop) {
  GVariant* reply = call(bus, name, path, "org.freedesktop.DBus.Properties", "Get", g_variant_new("(ss)", iface, prop));
  if (!reply) return nullptr;
  GVariant* value = nullptr;
  // Get wraps its result in a variant. Unpacking takes a separate reference to the inner value,
  // which outlives the reply and is the caller's to unref.
  g_variant_get(reply, "(v)", &value);
  g_variant_unref(reply);
  return value;
}

std::string sizes(GVariant* pixmaps) {
  std::string out;
  GVariantIter iter;
  g_variant_iter_init(&iter, pixmaps);
  gint32 w = 0, h = 0;
  GVariant* bytes = nullptr;
  while (g_variant_iter_next(&iter, "(ii@ay)", &w, &h, &bytes)) {
    // A pixmap whose bytes do not fill its size is shown as none.
    const bool whole = g_variant_n_children(bytes) == static_cast<gsize>(w) * h * 4;
    out += (out.empty() ? "" : " ") + std::to_string(w) + "x" + std::to_string(h) + (whole ? "" : "(short)");
    g_variant_unref(bytes);
  }
  return out;
}

// Each pixmap's size and checksum, over its pixels turned from A, R, G, B into R, G, B, A.
std::string checksums(GVariant* pixmaps) {
  std::string out;
  GVariantIter iter;
  g_variant_iter_init(&iter, pixmaps);
  gint32 w = 0, h = 0;
  GVariant* bytes = nullptr;
  while (g_variant_iter_next(&iter, "(ii@ay)", &w, &h, &bytes)) {
    gsize length = 0;
    const auto* argb = static_cast<const guint8*>(g_variant_get_fixed_array(bytes, &length, 1));
    PixelChecksum sum;
    // Works on the bytes actually sent, whatever size is claimed, and leaves out a trailing
    // partial pixel. Bytes FF 10 20 30 are added as 10 20 30 FF.
    for (gsize at = 0; at + 4 <= length; at += 4)
      for (const gsize k : {at + 1, at + 2, at + 3, at}) sum.add(argb[k]);
    char line[64];
    std::snprintf(line, sizeof line, "%dx%d %016llx", w, h, static_cast<unsigned long long>(sum.value));
    out += (out.empty() ? "" : " ") + std::string(line);
    g_variant_unref(bytes);
  }
  return out;
}

// Stops with status 1 at the first property that cannot be read; the lines before it are already
// printed.
int item(GDBusConnection* bus, const char* name) {
  for (const char* prop : {"Id", "Category", "Title", "Status", "IconName", "Menu", "ItemIsMenu", "IconPixmap", "ToolTip"}) {
    GVariant* v = property(bus, name, "/StatusNotifierItem", "org.kde.StatusNotifierItem", prop);
    if (!v) return 1;
    std::string text, pixels;
    // The type received decides the formatting, not the property's name, so a property of another
    // type prints as "unexpected type" with its signature instead of being misread.
    if (g_variant_is_of_type(v, G_VARIANT_TYPE_STRING) || g_variant_is_of_type(v, G_VARIANT_TYPE_OBJECT_PATH)) {
      text = g_variant_get_string(v, nullptr);
    } else if (g_variant_is_of_type(v, G_VARIANT_TYPE_BOOLEAN)) {
      text = g_variant_get_boolean(v) ? "true" : "false";
    } else if (g_variant_is_of_type(v, G_VARIANT_TYPE("a(iiay)"))) {
      text = sizes(v);
      pixels = checksums(v);
    } else if (g_variant_is_of_type(v, G_VARIANT_TYPE("(sa(iiay)ss)"))) {
      const char *icon = nullptr, *title = nullptr, *description = nullptr;
      GVariant* pixmaps = nullptr;
      // The strings point into v, which is released only after the line is printed; the pixmap
      // array is a reference of its own. The sizes follow as a fourth field, so a tooltip without
      // pixmaps ends in "|".
      g_variant_get(v, "(&s@a(iiay)&s&s)", &icon, &pixmaps, &title, &description);
      text = std::string(icon) + "|" + title + "|" + description + "|" + sizes(pixmaps);
      g_variant_unref(pixmaps);
    } else {
      text = std::string("unexpected type ") + g_variant_get_type_string(v);
    }
    std::printf("%s %s\n", prop, text.c_str());
    if (!pixels.empty()) std::printf("IconPixels %s\n", pixels.c_str());
    g_variant_unref(v);
  }
  return 0;
}

// Empty when the property cannot be read, which walk treats as failure.
std::string menu_path(GDBusConnection* bus, const char* name) {
  GVariant* v = property(bus, name, "/StatusNotifierItem", "org.kde.StatusNotifierItem", "Menu");
  if (!v) return {};
  std::string path = g_variant_get_string(v, nullptr);
  g_variant_unref(v);
  return path;
}

// Each entry under the root as "<id> <type> <toggle-state or -> <label>"; the clicked entry's id
// when `label` names one.
int walk(GDBusConnection* bus, const char* name, const char* label, gint32* found) {
  const std::string path = menu_path(bus, name);
  if (path.empty()) return 1;
  // Asks for the layout from entry 0, the root, with depth -1 for all levels and an empty name
  // list for all properties. Only the root's direct children are gone through below.
  GVariant* reply = call(bus, name, path.c_str(), "com.canonical.dbusmenu", "GetLayout",
                         g_variant_new("(ii@as)", 0, -1, g_variant_new_strv(nullptr, 0)));
  if (!reply) return 1;
  guint32 revision = 0;
  GVariant* layout = nullptr;
  g_variant_get(reply, "(u@(ia{sv}av))", &revision, &layout);
  gint32 root = -1;
  GVariant* root_props = nullptr;
  GVariant* children = nullptr;
  g_variant_get(layout, "(i@a{sv}@av)", &root, &root_props, &children);
  const char* display = nullptr;
  if (!found) std::printf("root %d %s\n", root, g_variant_lookup(root_props, "children-display", "&s", &display) ? display : "-");
  GVariantIter iter;
  g_variant_iter_init(&iter, children);
  GVariant* child = nullptr;
  while (g_variant_iter_next(&iter, "v", &child)) {
    gint32 id = 0;
    GVariant* props = nullptr;
    GVariant* grand = nullptr;
    g_variant_get(child, "(i@a{sv}@av)", &id, &props, &grand);
    // A failed lookup leaves its variable as it was, so these defaults stand for properties the
    // menu leaves out. A checkmark without a toggle-state therefore prints -1.
    const char* type = "standard";
    const char* text = "";
    gint32 state = -1;
    g_variant_lookup(props, "type", "&s", &type);
    g_variant_lookup(props, "label", "&s", &text);
    const char* toggle = nullptr;
    const bool checkmark = g_variant_lookup(props, "toggle-type", "&s", &toggle) && g_strcmp0(toggle, "checkmark") == 0;
    if (checkmark) g_variant_lookup(props, "toggle-state", "i", &state);
    if (found && label && g_strcmp0(text, label) == 0) *found = id;
    if (!found) {
      if (checkmark) std::printf("%d %s %d %s\n", id, type, state, text);
      else std::printf("%d %s - %s\n", id, type, text);
    }
    // Only now, since type and text point into the entry's data.
    g_variant_unref(props);
    g_variant_unref(grand);
    g_variant_unref(child);
  }
  g_variant_unref(root_props);
  g_variant_unref(children);
  g_variant_unref(layout);
  g_variant_unref(reply);
  return 0;
}

int click(GDBusConnection* bus, const char* name, const char* label) {
  // Stays -1 when walk succeeds without a match, which tells a missing label from a failed call.
  gint32 id = -1;
  if (walk(bus, name, label, &id) != 0) return 1;
  if (id < 0) {
    std::fprintf(stderr, "no menu entry \"%s\"\n", label);
    return 1;
  }
  const std::string path = menu_path(bus, name);
  // The variant and the last number are the event's data and timestamp; both are sent as 0.
  GVariant* reply = call(bus, name, path.c_str(), "com.canonical.dbusmenu", "Event",
                         g_variant_new("(isvu)", id, "clicked", g_variant_new_int32(0), 0u));
  if (!reply) return 1;
  g_variant_unref(reply);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Handled first because serve makes its own connection. Exit status 1 means that a request
  // failed, 2 that the arguments fit no command.
  if (argc == 3 && std::strcmp(argv[1], "serve") == 0) return serve(argv[2]);
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (!bus) return 1;
  if (argc == 3 && std::strcmp(argv[1], "item") == 0) return item(bus, argv[2]);
  if (argc == 3 && std::strcmp(argv[1], "menu") == 0) return walk(bus, argv[2], nullptr, nullptr);
  if (argc == 4 && std::strcmp(argv[1], "click") == 0) return click(bus, argv[2], argv[3]);
  if (argc == 3 && std::strcmp(argv[1], "activate") == 0) {
    // The two zeros are the screen position of the click, which a real tray would fill in.
    GVariant* reply = call(bus, argv[2], "/StatusNotifierItem", "org.kde.StatusNotifierItem", "Activate",
                           g_variant_new("(ii)", 0, 0));
    if (!reply) return 1;
    g_variant_unref(reply);
    return 0;
  }
  std::fprintf(stderr, "usage: sni_watcher serve <record> | item|menu|activate <bus name> | click <bus name> <label>\n");
  return 2;
}
