// Stands in on the session bus for the desktop's file manager or for the desktop portal, and
// writes down every call it receives, one line each, to the record file:
//   dbus_standin filemanager <record>   ShowItems: "ShowItems <startup id> <uri> <uri> ..."
//   dbus_standin portal <record>        OpenDirectory: "OpenDirectory <parent> <file the fd names>"
// Writes "ready" once it owns its name; runs until it is killed.
#include <gio/gio.h>
#include <gio/gunixfdlist.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstdio>
#include <string>

namespace {

// GDBus checks incoming calls against this description and rejects wrong argument types itself, so
// on_call can unpack with fixed format strings. ShowItems has no out argument, hence its empty
// reply.
const char* kFileManagerXml =
    "<node><interface name='org.freedesktop.FileManager1'>"
    "<method name='ShowItems'><arg type='as' direction='in'/><arg type='s' direction='in'/></method>"
    "</interface></node>";
// The 'h' argument is not a descriptor but an index into the list of descriptors sent along with
// the message.
const char* kPortalXml =
    "<node><interface name='org.freedesktop.portal.OpenURI'>"
    "<method name='OpenDirectory'><arg type='s' direction='in'/><arg type='h' direction='in'/>"
    "<arg type='a{sv}' direction='in'/><arg type='o' direction='out'/></method>"
    "</interface></node>";

std::string record_path;

// Opening and closing the file for each line means a line has left the process once this returns,
// so nothing is lost when the process is killed. If the file cannot be opened, the line is
// dropped.
void record(const std::string& line) {
  if (FILE* f = std::fopen(record_path.c_str(), "a")) {
    std::fprintf(f, "%s\n", line.c_str());
    std::fclose(f);
  }
}

void on_call(GDBusConnection*, const char*, const char*, const char*, const char* method, GVariant* params,
             GDBusMethodInvocation* invocation, gpointer) {
  if (g_strcmp0(method, "ShowItems") == 0) {
    GVariantIter* uris = nullptr;
    const char* startup = nullptr;
    // The startup id is borrowed from the parameters, while the iterator is allocated and must be
    // freed.
    g_variant_get(params, "(as&s)", &uris, &startup);
    std::string line = std::string("ShowItems '") + startup + "'";
    const char* uri = nullptr;
    while (g_variant_iter_next(uris, "&s", &uri)) line += std::string(" ") + uri;
    g_variant_iter_free(uris);
    // Recorded before the reply, so a caller that has its answer can already find the line in the
    // file.
    record(line);
    g_dbus_method_invocation_return_value(invocation, nullptr);
    return;
  }
  if (g_strcmp0(method, "OpenDirectory") == 0) {
    const char* parent = nullptr;
    gint32 handle = -1;
    g_variant_get(params, "(&sha{sv})", &parent, &handle, nullptr);
    GUnixFDList* fds = g_dbus_message_get_unix_fd_list(g_dbus_method_invocation_get_message(invocation));
    std::string named = "(no descriptor)";
    // The list is null when the message carried no descriptors, and the index comes from the
    // caller, so both are checked before use.
    if (fds && handle >= 0 && handle < g_unix_fd_list_get_length(fds)) {
      // This returns a duplicate of the descriptor, which is why it is closed below.
      const int fd = g_unix_fd_list_get(fds, handle, nullptr);
      char link[64], target[PATH_MAX];
      std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
      // The link under /proc names the file behind the descriptor. readlink adds no terminating
      // zero, so the returned length decides how much is copied.
      const ssize_t n = readlink(link, target, sizeof target - 1);
      if (n >= 0) named.assign(target, static_cast<std::size_t>(n));
      close(fd);
    }
    record(std::string("OpenDirectory '") + parent + "' " + named);
    g_dbus_method_invocation_return_value(invocation,
                                          g_variant_new("(o)", "/org/freedesktop/portal/desktop/request/1_1/standin"));
    return;
  }
  g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.UnknownMethod", method);
}

const GDBusInterfaceVTable kVtable = {on_call, nullptr, nullptr, {}};

struct Role {
  const char* name;
  const char* path;
  const char* xml;
};

// Runs once the bus is connected but before the name is requested, so nobody can find the name
// without its object. The registration holds its own reference to the interface, so the node
// description can be released.
void on_bus(GDBusConnection* bus, const char*, gpointer data) {
  const Role* role = static_cast<const Role*>(data);
  GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(role->xml, nullptr);
  g_dbus_connection_register_object(bus, role->path, info->interfaces[0], &kVtable, nullptr, nullptr, nullptr);
  g_dbus_node_info_unref(info);
}

void on_name(GDBusConnection*, const char*, gpointer) { record("ready"); }
void on_lost(GDBusConnection*, const char* name, gpointer) {
  std::fprintf(stderr, "dbus_standin: lost or could not own %s\n", name);
  _exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: dbus_standin filemanager|portal <record>\n");
    return 2;
  }
  record_path = argv[2];
  // A scenario that fails ends without stopping it; it must not outlive the scenario.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  // If the parent died before the line above took effect, no signal will come; having process 1 as
  // parent reveals that.
  if (getppid() == 1) return 1;
  static const Role file_manager{"org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", kFileManagerXml};
  static const Role portal{"org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop", kPortalXml};
  const std::string which = argv[1];
  const Role* role = which == "filemanager" ? &file_manager : which == "portal" ? &portal : nullptr;
  if (!role) return 2;
  // The role travels as user data to on_bus, which makes it const again.
  g_bus_own_name(G_BUS_TYPE_SESSION, role->name, G_BUS_NAME_OWNER_FLAGS_NONE, on_bus, on_name, on_lost,
                 const_cast<Role*>(role), nullptr);
  g_main_loop_run(g_main_loop_new(nullptr, FALSE));
}
