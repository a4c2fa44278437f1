#include "tovra/instance.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <gio/gio.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <chrono>
#include <thread>
#include <cerrno>
#include <cstring>

#include "kestu/util/glib.hpp"
#include "kestu/util/log.hpp"
#include "kestu/util/task/boundary.hpp"

namespace tovra {

namespace {

constexpr const char* kInterface = "Activate";
constexpr const char* kResetMethod = "ResetPermissions";
// Open(link, raise): a later start's link (empty for none) and whether the window comes forward.
// Activate, without arguments, stays what it was: come forward. Both are still answered for
// the starts of an older client.
constexpr const char* kOpenMethod = "Open";
// HandOver(link, raise, platform_data): Open with the launcher's token in the platform data,
// under the keys org.freedesktop.Application's methods use.
constexpr const char* kHandOverMethod = "HandOver";
constexpr const char* kTokenKey = "activation-token";
constexpr const char* kStartupIdKey = "desktop-startup-id";
constexpr const char* kIntrospection =
    "<node><interface name='%s'><method name='Activate'/><method name='ResetPermissions'/>"
    "<method name='Open'><arg name='link' type='s' direction='in'/><arg name='raise' type='b' direction='in'/></method>"
    "<method name='HandOver'><arg name='link' type='s' direction='in'/><arg name='raise' type='b' direction='in'/>"
    "<arg name='platform_data' type='a{sv}' direction='in'/></method>"
    "</interface></node>";

// Tokens are short printable words (wlroots and Mutter: 32 to 40 characters; an X11 startup id
// names host, process, program and time); anything else is no token a desktop handed out.
constexpr std::size_t kMaxTokenSize = 512;
constexpr const char* kFailedError = "org.freedesktop.DBus.Error.Failed";

// Without this flag the bus would queue a later start for the name instead of refusing it at once.
constexpr guint32 kDoNotQueue = 4;
constexpr guint32 kPrimaryOwner = 1;
// An answer from the bus, not a flag like kDoNotQueue, though the value is the same.
constexpr guint32 kAlreadyOwner = 4;

// How long a start waits for a running client that neither answers nor goes away.
constexpr std::chrono::seconds kHandOverWait{10};
constexpr std::chrono::milliseconds kHandOverPoll{100};
constexpr std::chrono::seconds kNoWait{0};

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

namespace {

bool acceptable_token(const char* token) {
  if (!token) return false;
  const std::string_view text(token);
  return !text.empty() && text.size() <= kMaxTokenSize &&
         std::all_of(text.begin(), text.end(), [](char c) { return c > ' ' && c < 0x7f; });
}

}  // namespace

std::string pick_activation_token(const char* xdg_activation_token, const char* desktop_startup_id) {
  if (acceptable_token(xdg_activation_token)) return xdg_activation_token;
  if (acceptable_token(desktop_startup_id)) return desktop_startup_id;
  return {};
}

std::string take_activation_token() {
  std::string token = pick_activation_token(std::getenv("XDG_ACTIVATION_TOKEN"), std::getenv("DESKTOP_STARTUP_ID"));
  ::unsetenv("XDG_ACTIVATION_TOKEN");
  ::unsetenv("DESKTOP_STARTUP_ID");
  return token;
}

// Expects a name from instance_bus_name: an empty element would give two slashes in a row, which
// is not a valid object path.
std::string instance_object_path(std::string_view bus_name) {
  std::string out = "/";
  for (char c : bus_name) out += c == '.' ? '/' : (std::isalnum(static_cast<unsigned char>(c)) ? c : '_');
  return out;
}

struct Instance::Bus {
  kestu::util::GObjectPtr<GDBusConnection> connection;
  guint registration = 0;
  GDBusNodeInfo* node = nullptr;
  ~Bus() {
    if (registration) g_dbus_connection_unregister_object(connection.get(), registration);
    if (node) g_dbus_node_info_unref(node);
  }
};

namespace {

void on_method(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method, GVariant* parameters,
               GDBusMethodInvocation* invocation, gpointer self) noexcept {
  auto* instance = static_cast<Instance*>(self);
  if (std::strcmp(method, kResetMethod) == 0) {
    std::expected<void, std::string> done = std::unexpected("the reset failed");
    (void)kestu::util::guarded("resetting permissions", [&] { done = instance->reset_permissions(); });
    if (done) g_dbus_method_invocation_return_value(invocation, nullptr);
    else g_dbus_method_invocation_return_dbus_error(invocation, kFailedError, done.error().c_str());
    return;
  }
  if (std::strcmp(method, kInterface) == 0)
    (void)kestu::util::guarded("activation", [&] { instance->activated({}); });
  if (std::strcmp(method, kOpenMethod) == 0) {
    const gchar* link = nullptr;
    gboolean raise = TRUE;
    g_variant_get(parameters, "(&sb)", &link, &raise);
    (void)kestu::util::guarded("activation", [&] { instance->activated({link, raise == TRUE, {}}); });
  }
  if (std::strcmp(method, kHandOverMethod) == 0) {
    const gchar* link = nullptr;
    gboolean raise = TRUE;
    GVariant* platform_data = nullptr;
    g_variant_get(parameters, "(&sb@a{sv})", &link, &raise, &platform_data);
    const auto data = kestu::util::GVariantPtr::adopt(platform_data);
    const gchar* token = nullptr;
    const gchar* startup_id = nullptr;
    g_variant_lookup(data.get(), kTokenKey, "&s", &token);
    g_variant_lookup(data.get(), kStartupIdKey, "&s", &startup_id);
    // Any program of the session may call; a value that is no token is dropped here.
    (void)kestu::util::guarded("activation", [&] {
      instance->activated({link, raise == TRUE, pick_activation_token(token, startup_id)});
    });
  }
  g_dbus_method_invocation_return_value(invocation, nullptr);
}

const GDBusInterfaceVTable kVtable = {on_method, nullptr, nullptr, {}};

std::string take_error(const kestu::util::GErrorPtr& error) { return kestu::util::message_of(error, "unknown error"); }

// Whether this connection now owns the name (it does not queue for it).
std::expected<bool, std::string> request_name(GDBusConnection* connection, const std::string& name) {
  kestu::util::GErrorPtr error;
  const auto reply = kestu::util::GVariantPtr::adopt(g_dbus_connection_call_sync(
      connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
      g_variant_new("(su)", name.c_str(), kDoNotQueue), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
      error.out()));
  if (!reply) return std::unexpected(take_error(error));
  guint32 answer = 0;
  g_variant_get(reply.get(), "(u)", &answer);
  return answer == kPrimaryOwner || answer == kAlreadyOwner;
}

std::expected<void, std::string> call_activate(GDBusConnection* connection, const std::string& name,
                                               const std::string& path, const std::string& iface,
                                               const Activation& request) {
  const auto call = [&](const char* method, GVariant* parameters, kestu::util::GErrorPtr& error) {
    return kestu::util::GVariantPtr::adopt(g_dbus_connection_call_sync(connection, name.c_str(), path.c_str(),
                                                                       iface.c_str(), method, parameters, nullptr,
                                                                       G_DBUS_CALL_FLAGS_NONE, 30000, nullptr,
                                                                       error.out()));
  };
  GVariantBuilder platform_data;
  g_variant_builder_init(&platform_data, G_VARIANT_TYPE("a{sv}"));
  if (!request.activation_token.empty())
    g_variant_builder_add(&platform_data, "{sv}", kTokenKey, g_variant_new_string(request.activation_token.c_str()));
  kestu::util::GErrorPtr error;
  if (call(kHandOverMethod, g_variant_new("(sba{sv})", request.link.c_str(), request.raise, &platform_data), error))
    return {};
  if (!g_error_matches(error.get(), G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD)) return std::unexpected(take_error(error));
  // A client from before the token was handed over, still running after an update: asked as it
  // was then. A plain start says only "come forward".
  const bool plain = request.link.empty() && request.raise;
  if (!call(plain ? kInterface : kOpenMethod, plain ? nullptr : g_variant_new("(sb)", request.link.c_str(), request.raise),
            error))
    return std::unexpected(take_error(error));
  return {};
}

}  // namespace

std::expected<std::unique_ptr<Instance>, std::string> Instance::claim(std::string_view identifier,
                                                                      const std::filesystem::path& data_directory,
                                                                      Outcome& outcome, const Activation& request) {
  outcome = Outcome::First;
  bool predecessor_leaving = false;
  std::unique_ptr<Instance> self(new Instance);
  const std::string name = instance_bus_name(identifier);
  const std::string path = instance_object_path(name);
  const std::string iface = interface_name(name);

  kestu::util::GErrorPtr error;
  GDBusConnection* connection = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, error.out());
  if (!connection) {
    kestu::util::log_debug(fmt::format("no session bus, one instance is kept by the data directory's lock only: {}",
                                       take_error(error)));
  } else {
    self->bus_ = std::make_unique<Bus>();
    self->bus_->connection = kestu::util::GObjectPtr<GDBusConnection>::adopt(connection);
    // The object is there before the name, so an activation right after the name is taken finds it.
    const kestu::util::GCharPtr xml(g_strdup_printf(kIntrospection, iface.c_str()));
    self->bus_->node = g_dbus_node_info_new_for_xml(xml.get(), nullptr);
    if (self->bus_->node)
      self->bus_->registration = g_dbus_connection_register_object(
          connection, path.c_str(), self->bus_->node->interfaces[0], &kVtable, self.get(), nullptr, nullptr);
    // A start while the running client is shutting down finds the name still owned, but no one
    // answers: the owner's loop has ended. The call fails as soon as that process is gone, and
    // the name is free then; so it is asked for again for a while before this start gives up.
    const auto deadline = std::chrono::steady_clock::now() + kHandOverWait;
    for (;;) {
      auto owned = request_name(connection, name);
      if (!owned) return std::unexpected(fmt::format("could not own {} on the session bus: {}", name, owned.error()));
      if (*owned) break;
      auto answered = call_activate(connection, name, path, iface, request);
      if (answered) {
        outcome = Outcome::HandedOver;
        return self;
      }
      if (std::chrono::steady_clock::now() >= deadline)
        return std::unexpected(fmt::format("Tovra is already running but did not answer: {}", answered.error()));
      kestu::util::log_debug(fmt::format("the running Tovra did not answer ({}); asking for its name again",
                                         answered.error()));
      predecessor_leaving = true;
      std::this_thread::sleep_for(kHandOverPoll);
    }
  }

  std::error_code ec;
  std::filesystem::create_directories(data_directory, ec);
  const auto lock_file = data_directory / "instance.lock";
  self->lock_fd_ = ::open(lock_file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (self->lock_fd_ < 0)
    return std::unexpected(fmt::format("cannot open {}: {}", lock_file.string(), std::strerror(errno)));
  // A client that just gave up its name may hold its lock a moment longer while it exits.
  const auto lock_deadline = std::chrono::steady_clock::now() + (predecessor_leaving ? kHandOverWait : kNoWait);
  bool locked = false;
  while (!(locked = ::flock(self->lock_fd_, LOCK_EX | LOCK_NB) == 0) && std::chrono::steady_clock::now() < lock_deadline)
    std::this_thread::sleep_for(kHandOverPoll);
  if (!locked) {
    return std::unexpected(fmt::format(
        "Tovra is already running: its data directory {} is in use by another Tovra process{}.",
        data_directory.string(), self->bus_ ? "" : " (there is no session bus to hand this start over to it)"));
  }
  return self;
}

std::expected<Instance::Reset, std::string> Instance::hand_reset(std::string_view identifier,
                                                                const std::filesystem::path& data_directory) {
  const std::string name = instance_bus_name(identifier);
  kestu::util::GErrorPtr error;
  if (const auto connection =
          kestu::util::GObjectPtr<GDBusConnection>::adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, error.out()))) {
    const std::string path = instance_object_path(name);
    const std::string iface = interface_name(name);
    const auto done = kestu::util::GVariantPtr::adopt(g_dbus_connection_call_sync(
        connection.get(), name.c_str(), path.c_str(), iface.c_str(), kResetMethod, nullptr, nullptr,
        G_DBUS_CALL_FLAGS_NO_AUTO_START, 30000, nullptr, error.out()));
    if (done) return Reset::ByRunningClient;
    const bool nobody = g_error_matches(error.get(), G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) ||
                        g_error_matches(error.get(), G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER);
    if (!nobody) return std::unexpected(fmt::format("the running Tovra could not forget its answers: {}", take_error(error)));
  }
  // Nobody on the bus; but a client without one, or one on its way out, still holds the lock,
  // and would write its answers back.
  const auto lock_file = data_directory / "instance.lock";
  const int fd = ::open(lock_file.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return Reset::NoneRuns;
  const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  ::close(fd);
  if (!free) return std::unexpected(std::string("Tovra is running and cannot be reached; close it and try again"));
  return Reset::NoneRuns;
}

void Instance::on_reset_permissions(std::function<std::expected<void, std::string>()> reset) {
  reset_ = std::move(reset);
}

std::expected<void, std::string> Instance::reset_permissions() {
  if (!reset_) return std::unexpected(std::string("Tovra is still starting; try again"));
  return reset_();
}

Instance::~Instance() {
  if (lock_fd_ >= 0) ::close(lock_fd_);
}

void Instance::on_activate(std::function<void(const Activation&)> activate) {
  activate_ = std::move(activate);
  if (!activate_) return;
  auto pending = std::move(pending_);
  pending_.clear();
  for (const auto& request : pending) activate_(request);
}

void Instance::activated(Activation request) {
  if (activate_) activate_(request);
  else pending_.push_back(std::move(request));
}

}  // namespace tovra
