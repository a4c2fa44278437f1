/*
 * Shows files in the desktop's file manager over the D-Bus session bus. Paths are first made
 * canonical, then sent as file URIs in a single ShowItems call; if that fails, the portal is asked
 * to open the directory of the first path alone. The D-Bus calls are synchronous, so the caller's
 * thread blocks until they finish, and one private connection serves both attempts.
 */
#include "kestu/plugins/opener/reveal.hpp"

#include <fcntl.h>
#include <gio/gio.h>
#include <gio/gunixfdlist.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include "kestu/util/glib.hpp"

namespace kestu::opener {

namespace {

using ConnectionPtr = util::GObjectPtr<GDBusConnection>;

Error dbus_error(const util::GErrorPtr& error) { return Error::wrapped(util::message_of(error, "D-Bus call failed")); }

// All or nothing: the first path that does not resolve, such as a missing file, ends the operation
// before the bus is contacted. Order and duplicates are kept, and the results are absolute, as
// file_uri needs.
Result<std::vector<std::string>> canonicalise_all(const std::vector<std::string>& paths) {
  std::vector<std::string> out;
  for (const std::string& path : paths) {
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved) return fail(Error::io(errno));
    out.emplace_back(resolved);
    std::free(resolved);
  }
  return out;
}

// A connection of this operation's own, closed when it ends.
Result<ConnectionPtr> session_bus() {
  util::GErrorPtr error;
  const util::GCharPtr address(g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, error.out()));
  if (!address) return fail(dbus_error(error));
  auto connection = ConnectionPtr::adopt(g_dbus_connection_new_for_address_sync(
      address.get(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, error.out()));
  if (!connection) return fail(dbus_error(error));
  // With exit-on-close set, GDBus would end the whole process when the bus drops the connection.
  g_dbus_connection_set_exit_on_close(connection.get(), FALSE);
  return connection;
}

Result<> show_items(GDBusConnection* bus, const std::vector<std::string>& paths) {
  GVariantBuilder uris;
  g_variant_builder_init(&uris, G_VARIANT_TYPE("as"));
  for (const std::string& path : paths) {
    auto uri = file_uri(path);
    if (!uri) {
      // Only g_variant_new below consumes the builder, so leaving early must free the entries
      // gathered so far.
      g_variant_builder_clear(&uris);
      return fail(uri.error());
    }
    g_variant_builder_add(&uris, "s", uri->c_str());
  }
  util::GErrorPtr error;
  const auto reply = util::GVariantPtr::adopt(g_dbus_connection_call_sync(
      bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1",
      "ShowItems", g_variant_new("(ass)", &uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, error.out()));
  if (!reply) return fail(dbus_error(error));
  return {};
}

// The published portal interface takes the file as a descriptor (handle 0 of the call's
// descriptor list) and opens the directory that holds it.
Result<> open_directory(GDBusConnection* bus, const std::string& first) {
  // O_PATH yields a descriptor that merely identifies the file, so no read permission on it is
  // needed.
  const int fd = ::open(first.c_str(), O_PATH | O_CLOEXEC);
  if (fd < 0) return fail(Error::io(errno));
  const auto fds = util::GObjectPtr<GUnixFDList>::adopt(g_unix_fd_list_new_from_array(&fd, 1));  // takes the descriptor
  GVariantBuilder options;
  g_variant_builder_init(&options, G_VARIANT_TYPE("a{sv}"));
  util::GErrorPtr error;
  const auto reply = util::GVariantPtr::adopt(g_dbus_connection_call_with_unix_fd_list_sync(
      bus, "org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop", "org.freedesktop.portal.OpenURI",
      "OpenDirectory", g_variant_new("(sha{sv})", "", 0, &options), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, fds.get(),
      nullptr, nullptr, error.out()));
  if (!reply) return fail(dbus_error(error));
  return {};
}

}  // namespace

Result<std::string> file_uri(const std::string& absolute_path) {
  const util::GCharPtr uri(g_filename_to_uri(absolute_path.c_str(), nullptr, nullptr));
  if (!uri) return fail(Error::of(ErrorKind::FileUrl));
  return std::string(uri.get());
}

Result<> reveal_items_in_dir(const std::vector<std::string>& paths) {
  auto canonical = canonicalise_all(paths);
  if (!canonical) return fail(canonical.error());
  auto bus = session_bus();
  if (!bus) return fail(bus.error());
  auto primary = show_items(bus->get(), *canonical);
  Result<> outcome = primary;
  // Once the fallback runs, its result replaces the first error, whether it succeeds or fails.
  // With no paths there is nothing to fall back to, so the ShowItems error stands.
  if (!primary && !canonical->empty()) {
    // Serves only as a test that the path converts; the portal gets a descriptor, not this URI.
    auto uri = file_uri(canonical->front());
    outcome = uri ? open_directory(bus->get(), canonical->front()) : fail(uri.error());
  }
  // The result of closing is ignored because the outcome is already settled.
  g_dbus_connection_close_sync(bus->get(), nullptr, nullptr);
  return outcome;
}

}  // namespace kestu::opener
