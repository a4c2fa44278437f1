/*
 * Decides whether this process is the first running client, using a session bus name and a file
 * lock. claim() tries the bus first: if another process owns the name, it calls that process's
 * Activate method and finishes; otherwise it goes on to lock a file in the data directory. In the
 * first process the incoming call reaches on_method, then activated(), which runs the callback or
 * remembers the call until on_activate() supplies one.
 */
#include "tovra/instance.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <gio/gio.h>
#include <sys/file.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

#include "util/log.hpp"
#include "util/task/boundary.hpp"

namespace tovra {

namespace {

// Used as the method name, both when calling and when comparing; it has to match the method in the
// introspection text. The interface name comes from interface_name().
constexpr const char* kInterface = "Activate";
constexpr const char* kIntrospection =
    "<node><interface name='%s'><method name='Activate'/></interface></node>";

// Without this flag the bus would queue a later start for the name instead of refusing it at once.
constexpr guint32 kDoNotQueue = 4;
constexpr guint32 kPrimaryOwner = 1;
// An answer from the bus, not a flag like kDoNotQueue, though the value is the same.
constexpr guint32 kAlreadyOwner = 4;

std::string interface_name(const std::string& bus_name) { return bus_name + ".Instance"; }

}  // namespace

// Maps any identifier to a valid name, the same one on each start. For example "com..my-app.2x"
// becomes "com.my_app._2x": the empty element is skipped, the hyphen replaced and the leading
// digit prefixed.
std::string instance_bus_name(std::string_view identifier) {
  std::string out;
  bool element_start = true;
  for (char c : identifier) {
    if (c == '.') {
      if (element_start) continue;  // no empty elements
      out += '.';
      element_start = true;
      continue;
    }
    const bool ok = std::isalnum(static_cast<unsigned char>(c)) || c == '_';
    if (element_start && std::isdigit(static_cast<unsigned char>(c))) out += '_';
    out += ok ? c : '_';
    element_start = false;
  }
  while (!out.empty() && out.back() == '.') out.pop_back();
  // An identifier of only dots ends up as "app.app", and a single element such as "tovra" as
  // "app.tovra".
  if (out.empty()) out = "app";
  // A bus name needs two elements.
  if (out.find('.') == std::string::npos) out = "app." + out;
  // D-Bus limits names to 255 characters.
  return out.substr(0, 255);
}

// Expects a name from instance_bus_name: an empty element would give two slashes in a row, which
// is not a valid object path.
std::string instance_object_path(std::string_view bus_name) {
  std::string out = "/";
  for (char c : bus_name) out += c == '.' ? '/' : (std::isalnum(static_cast<unsigned char>(c)) ? c : '_');
  return out;
}

struct Instance::Bus {
  GDBusConnection* connection = nullptr;
  guint registration = 0;
  GDBusNodeInfo* node = nullptr;
  // Unregistering needs the connection, so the connection is released last. Zero or null marks a
  // step that was never reached.
  ~Bus() {
    if (registration) g_dbus_connection_unregister_object(connection, registration);
    if (node) g_dbus_node_info_unref(node);
    if (connection) g_object_unref(connection);
  }
};

namespace {

void on_method(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method, GVariant*,
               GDBusMethodInvocation* invocation, gpointer self) noexcept {
  if (std::strcmp(method, kInterface) == 0)
    (void)kestu::util::guarded("activation", [&] { static_cast<Instance*>(self)->activated(); });
  // Replying after the callback keeps the later start waiting in claim() until the activation has
  // been handled or noted.
  g_dbus_method_invocation_return_value(invocation, nullptr);
}

const GDBusInterfaceVTable kVtable = {on_method, nullptr, nullptr, {}};

// Takes ownership of the error and frees it, so the caller must not touch it afterwards.
std::string take_error(GError* error) {
  std::string text = error ? error->message : "unknown error";
  if (error) g_error_free(error);
  return text;
}

}  // namespace

// The outcome means something only when an instance is returned. After HandedOver the instance
// holds no lock, since that path returns before the lock file is opened.
std::expected<std::unique_ptr<Instance>, std::string> Instance::claim(std::string_view identifier,
                                                                      const std::filesystem::path& data_directory,
                                                                      Outcome& outcome) {
  outcome = Outcome::First;
  std::unique_ptr<Instance> self(new Instance);
  const std::string name = instance_bus_name(identifier);
  const std::string path = instance_object_path(name);
  const std::string iface = interface_name(name);

  GError* error = nullptr;
  GDBusConnection* connection = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (!connection) {
    kestu::util::log_debug(fmt::format("no session bus, one instance is kept by the data directory's lock only: {}",
                                       take_error(error)));
  } else {
    self->bus_ = std::make_unique<Bus>();
    self->bus_->connection = connection;
    // The object is there before the name, so an activation right after the name is taken finds it.
    gchar* xml = g_strdup_printf(kIntrospection, iface.c_str());
    self->bus_->node = g_dbus_node_info_new_for_xml(xml, nullptr);
    g_free(xml);
    if (self->bus_->node)
      self->bus_->registration = g_dbus_connection_register_object(
          connection, path.c_str(), self->bus_->node->interfaces[0], &kVtable, self.get(), nullptr, nullptr);
    GVariant* reply = g_dbus_connection_call_sync(connection, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", "RequestName",
                                                  g_variant_new("(su)", name.c_str(), kDoNotQueue), G_VARIANT_TYPE("(u)"),
                                                  G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
    if (!reply) return std::unexpected(fmt::format("could not own {} on the session bus: {}", name, take_error(error)));
    guint32 answer = 0;
    g_variant_get(reply, "(u)", &answer);
    g_variant_unref(reply);
    // Any other answer means that another connection owns the name, so this start asks it to come
    // forward.
    if (answer != kPrimaryOwner && answer != kAlreadyOwner) {
      // Waits up to 30 seconds, because a first process that is still starting cannot answer until
      // its main loop runs.
      GVariant* done = g_dbus_connection_call_sync(connection, name.c_str(), path.c_str(), iface.c_str(), kInterface,
                                                   nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, 30000, nullptr, &error);
      if (!done) return std::unexpected(fmt::format("Tovra is already running but did not answer: {}", take_error(error)));
      g_variant_unref(done);
      outcome = Outcome::HandedOver;
      return self;
    }
  }

  std::error_code ec;
  // The error code is not examined here: if the directory is missing, opening the lock file fails
  // and reports it.
  std::filesystem::create_directories(data_directory, ec);
  const auto lock_file = data_directory / "instance.lock";
  // O_CLOEXEC keeps child programs from inheriting the descriptor, which would hold the lock after
  // this process has ended.
  self->lock_fd_ = ::open(lock_file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (self->lock_fd_ < 0)
    return std::unexpected(fmt::format("cannot open {}: {}", lock_file.string(), std::strerror(errno)));
  // Fails at once instead of waiting. The lock belongs to the open descriptor, not to the file's
  // existence, so a file left by a crash blocks nobody.
  if (::flock(self->lock_fd_, LOCK_EX | LOCK_NB) != 0) {
    return std::unexpected(fmt::format(
        "Tovra is already running: its data directory {} is in use by another Tovra process{}.",
        data_directory.string(), self->bus_ ? "" : " (there is no session bus to hand this start over to it)"));
  }
  return self;
}

Instance::~Instance() {
  if (lock_fd_ >= 0) ::close(lock_fd_);
}

void Instance::on_activate(std::function<void()> activate) {
  activate_ = std::move(activate);
  // Several early activations are delivered as one, since pending_ is a flag and not a count. It
  // is cleared before the call so the same request is not delivered twice.
  if (pending_ && activate_) {
    pending_ = false;
    activate_();
  }
}

void Instance::activated() {
  if (activate_) activate_();
  else pending_ = true;
}

}  // namespace tovra
