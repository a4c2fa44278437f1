// Stands in for the desktop portal's Background interface on the session bus, as a Flatpak
// sandbox's programs reach it: owns org.freedesktop.portal.Desktop and writes one line per
// request to the record file,
//   RequestBackground autostart=<true|false> commandline=<word> <word> ...
// then answers on the request object, as the portal does once the person agreed, with
// Response(0, {background: true, autostart: <what was asked>}). Writes "ready" once it owns
// its name; runs until it is killed.
#include <gio/gio.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>

namespace {

const char* kXml =
    "<node><interface name='org.freedesktop.portal.Background'>"
    "<method name='RequestBackground'><arg type='s' direction='in'/><arg type='a{sv}' direction='in'/>"
    "<arg type='o' direction='out'/></method>"
    "</interface></node>";

std::string record_path;

void record(const std::string& line) {
  if (FILE* f = std::fopen(record_path.c_str(), "a")) {
    std::fprintf(f, "%s\n", line.c_str());
    std::fclose(f);
  }
}

void on_call(GDBusConnection* bus, const char* sender, const char*, const char*, const char*, GVariant* params,
             GDBusMethodInvocation* invocation, gpointer) {
  GVariant* options = nullptr;
  g_variant_get(params, "(&s@a{sv})", nullptr, &options);
  gboolean autostart = FALSE;
  const char* token = "t";
  g_variant_lookup(options, "autostart", "b", &autostart);
  g_variant_lookup(options, "handle_token", "&s", &token);
  std::string line = std::string("RequestBackground autostart=") + (autostart ? "true" : "false") + " commandline=";
  if (GVariant* words = g_variant_lookup_value(options, "commandline", G_VARIANT_TYPE_STRING_ARRAY)) {
    const char** list = g_variant_get_strv(words, nullptr);
    for (const char** w = list; *w; ++w) line += std::string(w == list ? "" : " ") + *w;
    g_free(list);
    g_variant_unref(words);
  }
  record(line);
  // The request's path as the portal makes it: the caller's unique name without its colon and
  // with "_" for ".", then the caller's token.
  std::string caller = sender + 1;
  for (char& c : caller)
    if (c == '.') c = '_';
  const std::string path = "/org/freedesktop/portal/desktop/request/" + caller + "/" + token;
  g_dbus_method_invocation_return_value(invocation, g_variant_new("(o)", path.c_str()));
  GVariantBuilder results;
  g_variant_builder_init(&results, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&results, "{sv}", "background", g_variant_new_boolean(TRUE));
  g_variant_builder_add(&results, "{sv}", "autostart", g_variant_new_boolean(autostart));
  g_dbus_connection_emit_signal(bus, sender, path.c_str(), "org.freedesktop.portal.Request", "Response",
                                g_variant_new("(ua{sv})", 0u, &results), nullptr);
  g_variant_unref(options);
}

const GDBusInterfaceVTable kVtable = {on_call, nullptr, nullptr, {}};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: background_portal <record>\n");
    return 2;
  }
  record_path = argv[1];
  // A test that fails ends without stopping it; it must not outlive the test.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() == 1) return 1;
  g_bus_own_name(
      G_BUS_TYPE_SESSION, "org.freedesktop.portal.Desktop", G_BUS_NAME_OWNER_FLAGS_NONE,
      [](GDBusConnection* bus, const char*, gpointer) {
        GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(kXml, nullptr);
        g_dbus_connection_register_object(bus, "/org/freedesktop/portal/desktop", info->interfaces[0], &kVtable,
                                          nullptr, nullptr, nullptr);
        g_dbus_node_info_unref(info);
      },
      [](GDBusConnection*, const char*, gpointer) { record("ready"); },
      [](GDBusConnection*, const char* name, gpointer) {
        std::fprintf(stderr, "background_portal: lost or could not own %s\n", name);
        _exit(1);
      },
      nullptr, nullptr);
  g_main_loop_run(g_main_loop_new(nullptr, FALSE));
}
