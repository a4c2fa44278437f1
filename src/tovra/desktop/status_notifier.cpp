/*
 * Puts a tray icon and its menu on the session bus as two D-Bus objects and keeps them in step
 * with the choices and the unread state. `start` exports both objects, asks for a bus name and
 * watches for the tray's watcher; each time the watcher appears the item registers with it, and an
 * accepted registration makes the icon count as shown. Hosts then pull properties and the menu
 * layout from `State`, while `set_choices` and `set_unread` store new values and emit signals that
 * make hosts read again. Clicks come back through the method handlers to `hooks.action`.
 */
#include "tovra/desktop/status_notifier.hpp"

#include <fmt/format.h>
#include <gio/gio.h>
#include <unistd.h>

#include <cstring>
#include <optional>
#include <vector>

#include "tovra/desktop/tray_icon.hpp"
#include "kestu/util/log.hpp"
#include "kestu/util/task/boundary.hpp"

namespace tovra {

namespace {

// Serves both as the watcher's bus name and as the interface its registration method is called on.
constexpr const char* kWatcherName = "org.kde.StatusNotifierWatcher";
constexpr const char* kWatcherPath = "/StatusNotifierWatcher";
constexpr const char* kItemInterface = "org.kde.StatusNotifierItem";
// Registration passes the bus name alone, so hosts look for the item under this conventional path.
// The menu's path, by contrast, is told to them by the item's `Menu` property.
constexpr const char* kItemPath = "/StatusNotifierItem";
constexpr const char* kMenuInterface = "com.canonical.dbusmenu";
constexpr const char* kMenuPath = "/MenuBar";
constexpr const char* kFailed = "org.freedesktop.DBus.Error.Failed";
constexpr const char* kInvalidArgs = "org.freedesktop.DBus.Error.InvalidArgs";

// The order of the two interfaces matters: `start` registers `interfaces[0]` as the item and
// `interfaces[1]` as the menu. GDBus checks incoming calls against these signatures before a
// handler runs, so the format strings in the handlers must change together with them. A property
// has to be declared here and answered in `item_property` or `menu_property`.
constexpr const char* kIntrospection = R"(<node>
<interface name='org.kde.StatusNotifierItem'>
  <property name='Category' type='s' access='read'/>
  <property name='Id' type='s' access='read'/>
  <property name='Title' type='s' access='read'/>
  <property name='Status' type='s' access='read'/>
  <property name='WindowId' type='i' access='read'/>
  <property name='IconName' type='s' access='read'/>
  <property name='IconPixmap' type='a(iiay)' access='read'/>
  <property name='OverlayIconName' type='s' access='read'/>
  <property name='AttentionIconName' type='s' access='read'/>
  <property name='AttentionIconPixmap' type='a(iiay)' access='read'/>
  <property name='ToolTip' type='(sa(iiay)ss)' access='read'/>
  <property name='ItemIsMenu' type='b' access='read'/>
  <property name='Menu' type='o' access='read'/>
  <method name='ContextMenu'><arg name='x' type='i' direction='in'/><arg name='y' type='i' direction='in'/></method>
  <method name='Activate'><arg name='x' type='i' direction='in'/><arg name='y' type='i' direction='in'/></method>
  <method name='SecondaryActivate'><arg name='x' type='i' direction='in'/><arg name='y' type='i' direction='in'/></method>
  <method name='Scroll'><arg name='delta' type='i' direction='in'/><arg name='orientation' type='s' direction='in'/></method>
  <signal name='NewTitle'/>
  <signal name='NewIcon'/>
  <signal name='NewAttentionIcon'/>
  <signal name='NewOverlayIcon'/>
  <signal name='NewToolTip'/>
  <signal name='NewStatus'><arg name='status' type='s'/></signal>
</interface>
<interface name='com.canonical.dbusmenu'>
  <property name='Version' type='u' access='read'/>
  <property name='TextDirection' type='s' access='read'/>
  <property name='Status' type='s' access='read'/>
  <property name='IconThemePath' type='as' access='read'/>
  <method name='GetLayout'>
    <arg type='i' name='parentId' direction='in'/><arg type='i' name='recursionDepth' direction='in'/>
    <arg type='as' name='propertyNames' direction='in'/>
    <arg type='u' name='revision' direction='out'/><arg type='(ia{sv}av)' name='layout' direction='out'/>
  </method>
  <method name='GetGroupProperties'>
    <arg type='ai' name='ids' direction='in'/><arg type='as' name='propertyNames' direction='in'/>
    <arg type='a(ia{sv})' name='properties' direction='out'/>
  </method>
  <method name='GetProperty'>
    <arg type='i' name='id' direction='in'/><arg type='s' name='name' direction='in'/>
    <arg type='v' name='value' direction='out'/>
  </method>
  <method name='Event'>
    <arg type='i' name='id' direction='in'/><arg type='s' name='eventId' direction='in'/>
    <arg type='v' name='data' direction='in'/><arg type='u' name='timestamp' direction='in'/>
  </method>
  <method name='EventGroup'>
    <arg type='a(isvu)' name='events' direction='in'/><arg type='ai' name='idErrors' direction='out'/>
  </method>
  <method name='AboutToShow'><arg type='i' name='id' direction='in'/><arg type='b' name='needUpdate' direction='out'/></method>
  <method name='AboutToShowGroup'>
    <arg type='ai' name='ids' direction='in'/><arg type='ai' name='updatesNeeded' direction='out'/>
    <arg type='ai' name='idErrors' direction='out'/>
  </method>
  <signal name='ItemsPropertiesUpdated'><arg type='a(ia{sv})' name='updatedProps'/><arg type='a(ias)' name='removedProps'/></signal>
  <signal name='LayoutUpdated'><arg type='u' name='revision'/><arg type='i' name='parent'/></signal>
  <signal name='ItemActivationRequested'><arg type='i' name='id'/><arg type='u' name='timestamp'/></signal>
</interface>
</node>)";

// Builds one (width, height, bytes) triple for each size in `kTrayIconSizes`, so that a host can
// pick the nearest. The result is a floating reference, which the container or reply it is put
// into takes over.
GVariant* pixmaps(bool unread) {
  GVariantBuilder list;
  g_variant_builder_init(&list, G_VARIANT_TYPE("a(iiay)"));
  for (int size : kTrayIconSizes) {
    const auto pixels = tray_icon_pixels(size, unread);
    // The array copies the pixels, so the local buffer may go at the end of each round. The last
    // argument is the element size: `pixels.size()` counts elements of one byte.
    GVariant* bytes = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, pixels.data(), pixels.size(), 1);
    g_variant_builder_add(&list, "(ii@ay)", size, size, bytes);
  }
  return g_variant_builder_end(&list);
}

}  // namespace

// Everything the D-Bus callbacks need, reached through the raw pointer they get as user data; it
// therefore has to stay at one address, which the `unique_ptr` in `StatusNotifier` provides. A
// zero id or a null pointer marks a step of `start` that has not been done, and the destructor
// goes by that.
struct StatusNotifier::State {
  std::string id, title, icon_name;
  TrayChoices choices;
  Unread unread;
  Hooks hooks;
  std::string bus_name;
  GDBusConnection* bus = nullptr;
  GDBusNodeInfo* node = nullptr;
  guint item_registration = 0;
  guint menu_registration = 0;
  guint name_owner = 0;
  guint watch = 0;
  bool shown = false;
  // Counts up with each change of the menu, as the protocol's layout revision.
  guint32 revision = 1;
  // Answers of a watcher that has since gone are not taken for the present one's.
  guint64 watcher_generation = 0;

  ~State() {
    // The watch goes first so that no watcher callback meets a half-dismantled state. The objects
    // are unregistered while `bus` is still held, because those calls need the connection.
    if (watch) g_bus_unwatch_name(watch);
    if (name_owner) g_bus_unown_name(name_owner);
    if (item_registration) g_dbus_connection_unregister_object(bus, item_registration);
    if (menu_registration) g_dbus_connection_unregister_object(bus, menu_registration);
    if (node) g_dbus_node_info_unref(node);
    if (bus) g_object_unref(bus);
  }

  // The null destination broadcasts the signal to whoever listens. A floating `parameters` is
  // consumed, and null stands for a signal without arguments.
  void emit(const char* path, const char* interface, const char* signal, GVariant* parameters) {
    g_dbus_connection_emit_signal(bus, nullptr, path, interface, signal, parameters, nullptr);
  }

  void set_shown(bool now) {
    // The hook hears changes only. When no watcher runs at the start, the vanished callback still
    // fires, and this test keeps it from reporting the loss of an icon that was not there.
    if (shown == now) return;
    shown = now;
    kestu::util::log(kestu::util::LogLevel::Info, now ? "the tray icon is shown" : "the tray icon is gone: no StatusNotifierWatcher");
    if (hooks.shown) hooks.shown(now);
  }

  // The themed icon while nothing is unread; with unread messages the name is left empty, so
  // that hosts draw the pixmap, which carries the red dot (no themed variant is installed).
  std::string current_icon_name() const { return unread.any() ? std::string() : icon_name; }

  // `@` in the format takes the ready-made pixmap array as it is. Name and pixmaps follow the same
  // unread state as the icon itself, so the tooltip's picture agrees with it.
  GVariant* tooltip() const {
    return g_variant_new("(s@a(iiay)ss)", current_icon_name().c_str(), pixmaps(unread.any()), title.c_str(),
                         unread_description(unread).c_str());
  }

  // Answers with a new floating value for a known name and null for an unknown one, which
  // `on_item_property` turns into a D-Bus error. Nothing is cached, so a host that reads after a
  // signal gets the present state.
  GVariant* item_property(const char* name) const {
    if (!std::strcmp(name, "Category")) return g_variant_new_string("Communications");
    if (!std::strcmp(name, "Id")) return g_variant_new_string(id.c_str());
    if (!std::strcmp(name, "Title")) return g_variant_new_string(title.c_str());
    if (!std::strcmp(name, "Status")) return g_variant_new_string("Active");
    if (!std::strcmp(name, "WindowId")) return g_variant_new_int32(0);
    if (!std::strcmp(name, "IconName")) return g_variant_new_string(current_icon_name().c_str());
    if (!std::strcmp(name, "IconPixmap") || !std::strcmp(name, "AttentionIconPixmap")) return pixmaps(unread.any());
    if (!std::strcmp(name, "OverlayIconName") || !std::strcmp(name, "AttentionIconName")) return g_variant_new_string("");
    if (!std::strcmp(name, "ToolTip")) return tooltip();
    if (!std::strcmp(name, "ItemIsMenu")) return g_variant_new_boolean(FALSE);
    if (!std::strcmp(name, "Menu")) return g_variant_new_object_path(kMenuPath);
    return nullptr;
  }

  GVariant* menu_property(const char* name) const {
    if (!std::strcmp(name, "Version")) return g_variant_new_uint32(3);
    if (!std::strcmp(name, "TextDirection")) return g_variant_new_string("ltr");
    if (!std::strcmp(name, "Status")) return g_variant_new_string("normal");
    if (!std::strcmp(name, "IconThemePath")) return g_variant_new_strv(nullptr, 0);
    return nullptr;
  }

  // One entry's properties, only those asked for when the list names any.
  static GVariant* entry_properties(const TrayMenuEntry& entry, GVariant* wanted) {
    // No list and an empty list both mean everything. With `["label"]` a toggle entry gives its
    // label alone, and its checkmark properties are dropped.
    auto asked = [&](const char* name) {
      if (!wanted || g_variant_n_children(wanted) == 0) return true;
      GVariantIter iter;
      g_variant_iter_init(&iter, wanted);
      const gchar* w = nullptr;
      while (g_variant_iter_next(&iter, "&s", &w))
        if (!std::strcmp(w, name)) return true;
      return false;
    };
    GVariantBuilder props;
    g_variant_builder_init(&props, G_VARIANT_TYPE("a{sv}"));
    auto add = [&](const char* name, GVariant* value) {
      if (asked(name)) g_variant_builder_add(&props, "{sv}", name, value);
      else g_variant_unref(g_variant_ref_sink(value));
    };
    // Id 0 is the invisible root that holds the entries; it has neither label nor state of its
    // own.
    if (entry.id == 0) {
      add("children-display", g_variant_new_string("submenu"));
    } else if (entry.separator) {
      add("type", g_variant_new_string("separator"));
    } else {
      add("label", g_variant_new_string(entry.label.c_str()));
      add("enabled", g_variant_new_boolean(TRUE));
      add("visible", g_variant_new_boolean(TRUE));
      // `checked` has three cases: unset is a plain entry without toggle properties, while false
      // and true give a checkmark with state 0 or 1.
      if (entry.checked) {
        add("toggle-type", g_variant_new_string("checkmark"));
        add("toggle-state", g_variant_new_int32(*entry.checked ? 1 : 0));
      }
    }
    return g_variant_builder_end(&props);
  }

  // The menu is one level deep, so the children are laid out with `with_children` false and the
  // recursion stops there. An entry other than the root, or a root asked for without children,
  // gets an empty child array. Passing `&children` to `g_variant_new` ends that builder.
  GVariant* layout(const TrayMenuEntry& entry, bool with_children, GVariant* wanted) const {
    GVariantBuilder children;
    g_variant_builder_init(&children, G_VARIANT_TYPE("av"));
    if (entry.id == 0 && with_children)
      for (const auto& child : tray_menu(choices))
        g_variant_builder_add(&children, "v", layout(child, false, wanted));
    return g_variant_new("(i@a{sv}av)", entry.id, entry_properties(entry, wanted), &children);
  }

  // Looks the id up in a menu built afresh from the present choices and returns a copy, since that
  // menu is gone when the call ends. The root is not in `tray_menu`'s list, so it is made up here;
  // it carries no action.
  std::optional<TrayMenuEntry> find(gint32 wanted_id) const {
    if (wanted_id == 0) return TrayMenuEntry{0, "", false, std::nullopt, std::nullopt};
    for (auto& entry : tray_menu(choices))
      if (entry.id == wanted_id) return entry;
    return std::nullopt;
  }

  void clicked(gint32 entry_id) {
    // `entry` is a copy, so it stays valid even when the action changes the choices through
    // `set_choices` while it runs. Separators, the root and unknown ids fall through without
    // effect.
    auto entry = find(entry_id);
    if (entry && entry->action && hooks.action) hooks.action(*entry->action);
  }

  void register_with_watcher();
};

namespace {

using State = StatusNotifier::State;

void on_item_method(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method, GVariant*,
                    GDBusMethodInvocation* invocation, gpointer data) noexcept {
  auto* state = static_cast<State*>(data);
  // Replied to before anything else, as each call needs exactly one answer and the methods here
  // return nothing. `ContextMenu` and `Scroll` are acknowledged and have no further effect.
  g_dbus_method_invocation_return_value(invocation, nullptr);
  // A click on the icon brings the window up; the menu has the rest.
  if (!std::strcmp(method, "Activate") || !std::strcmp(method, "SecondaryActivate"))
    (void)kestu::util::guarded("the tray icon's click", [&] {
      if (state->hooks.action) state->hooks.action(TrayAction::Show);
    });
}

GVariant* on_item_property(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name, GError** error,
                           gpointer data) noexcept {
  // Starts as null so that an unknown name and a failure inside the guarded call end alike, in the
  // error below; GDBus expects either a value or a set error.
  GVariant* value = nullptr;
  (void)kestu::util::guarded("the tray icon's properties", [&] { value = static_cast<State*>(data)->item_property(name); });
  if (!value) g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "no property %s", name);
  return value;
}

// Serves the menu protocol's methods by name. Each branch must answer the invocation exactly once,
// and the answer gives the invocation up, so nothing may use it or strings borrowed from
// `parameters` afterwards.
void on_menu_method(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                    GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) noexcept {
  auto* state = static_cast<State*>(data);
  (void)kestu::util::guarded("the tray menu", [&] {
    if (!std::strcmp(method, "GetLayout")) {
      gint32 parent = 0, depth = 0;
      GVariant* wanted = nullptr;
      // `@as` hands over a new reference to the list, which is why both ways out of this branch
      // release `wanted`.
      g_variant_get(parameters, "(ii@as)", &parent, &depth, &wanted);
      auto entry = state->find(parent);
      if (!entry) {
        g_variant_unref(wanted);
        return g_dbus_method_invocation_return_dbus_error(invocation, kInvalidArgs, "no such menu entry");
      }
      // Depth works as a yes or no: 0 leaves the children out, and any other value, such as 1 or
      // -1, includes the single level there is.
      GVariant* layout = state->layout(*entry, depth != 0, wanted);
      g_variant_unref(wanted);
      return g_dbus_method_invocation_return_value(invocation, g_variant_new("(u@(ia{sv}av))", state->revision, layout));
    }
    if (!std::strcmp(method, "GetGroupProperties")) {
      GVariant* ids = nullptr;
      GVariant* wanted = nullptr;
      g_variant_get(parameters, "(@ai@as)", &ids, &wanted);
      GVariantBuilder out;
      g_variant_builder_init(&out, G_VARIANT_TYPE("a(ia{sv})"));
      gsize count = 0;
      // This pointer looks into `ids` and is not a copy, so `ids` is released after the loop. An
      // id that `find` does not know is skipped without an error.
      const auto* list = static_cast<const gint32*>(g_variant_get_fixed_array(ids, &count, sizeof(gint32)));
      for (gsize i = 0; i < count; ++i)
        if (auto entry = state->find(list[i]))
          g_variant_builder_add(&out, "(i@a{sv})", entry->id, State::entry_properties(*entry, wanted));
      g_variant_unref(ids);
      g_variant_unref(wanted);
      return g_dbus_method_invocation_return_value(invocation, g_variant_new("(a(ia{sv}))", &out));
    }
    if (!std::strcmp(method, "GetProperty")) {
      gint32 id = 0;
      const gchar* name = nullptr;
      g_variant_get(parameters, "(i&s)", &id, &name);
      auto entry = state->find(id);
      // Builds the full property set and picks one from it. A property the entry does not have,
      // such as `toggle-state` on a separator, gets the same error as an unknown id.
      GVariant* props = entry ? State::entry_properties(*entry, nullptr) : nullptr;
      GVariant* value = props ? g_variant_lookup_value(props, name, nullptr) : nullptr;
      // The looked-up `value` has its own reference, so the set it came from can go before the
      // reply is made.
      if (props) g_variant_unref(g_variant_ref_sink(props));
      if (!value) return g_dbus_method_invocation_return_dbus_error(invocation, kInvalidArgs, "no such property");
      return g_dbus_method_invocation_return_value(invocation, g_variant_new("(v)", value));
    }
    if (!std::strcmp(method, "Event")) {
      gint32 id = 0;
      const gchar* event = nullptr;
      g_variant_get(parameters, "(i&svu)", &id, &event, nullptr, nullptr);
      if (!state->find(id)) return g_dbus_method_invocation_return_dbus_error(invocation, kInvalidArgs, "no such menu entry");
      // Read before the reply, because `event` points into the call's parameters, which may be
      // freed once the invocation is answered.
      const bool click = !std::strcmp(event, "clicked");
      // Answered first: the entry's action may end the program.
      g_dbus_method_invocation_return_value(invocation, nullptr);
      if (click) state->clicked(id);
      return;
    }
    if (!std::strcmp(method, "EventGroup")) {
      GVariantIter* events = nullptr;
      g_variant_get(parameters, "(a(isvu))", &events);
      GVariantBuilder errors;
      g_variant_builder_init(&errors, G_VARIANT_TYPE("ai"));
      // Clicks are gathered first and carried out after the reply, for the same reason as in
      // `Event`. Ids that are not in the menu go back to the caller in `idErrors`, and events
      // other than a click are accepted without effect.
      std::vector<gint32> clicks;
      gint32 id = 0;
      const gchar* event = nullptr;
      while (g_variant_iter_next(events, "(i&svu)", &id, &event, nullptr, nullptr)) {
        if (!state->find(id)) g_variant_builder_add(&errors, "i", id);
        else if (!std::strcmp(event, "clicked")) clicks.push_back(id);
      }
      g_variant_iter_free(events);
      g_dbus_method_invocation_return_value(invocation, g_variant_new("(ai)", &errors));
      for (gint32 click : clicks) state->clicked(click);
      return;
    }
    if (!std::strcmp(method, "AboutToShow"))
      return g_dbus_method_invocation_return_value(invocation, g_variant_new("(b)", FALSE));
    if (!std::strcmp(method, "AboutToShowGroup")) {
      // Both lists stay empty: changes are announced by `set_choices` when they happen, so opening
      // the menu calls for no update.
      GVariantBuilder none, errors;
      g_variant_builder_init(&none, G_VARIANT_TYPE("ai"));
      g_variant_builder_init(&errors, G_VARIANT_TYPE("ai"));
      return g_dbus_method_invocation_return_value(invocation, g_variant_new("(aiai)", &none, &errors));
    }
    g_dbus_method_invocation_return_dbus_error(invocation, kFailed, "unknown method");
  });
}

GVariant* on_menu_property(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name, GError** error,
                           gpointer data) noexcept {
  GVariant* value = nullptr;
  (void)kestu::util::guarded("the tray menu's properties", [&] { value = static_cast<State*>(data)->menu_property(name); });
  if (!value) g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "no property %s", name);
  return value;
}

// The null third entry is the property setter; the interfaces declare read access alone. GDBus
// keeps a pointer to the table, so it must outlive the registration, as a namespace constant does.
const GDBusInterfaceVTable kItemVtable = {on_item_method, on_item_property, nullptr, {}};
const GDBusInterfaceVTable kMenuVtable = {on_menu_method, on_menu_property, nullptr, {}};

// Carries the generation in force when the registration was sent. It is allocated for one call and
// freed by that call's answer.
struct Registration {
  State* state;
  guint64 generation;
};

}  // namespace

// Sends the registration without waiting and without starting a watcher that is not running. The
// icon counts as shown once a successful answer arrives, not when the call goes out.
void State::register_with_watcher() {
  g_dbus_connection_call(
      bus, kWatcherName, kWatcherPath, kWatcherName, "RegisterStatusNotifierItem",
      g_variant_new("(s)", bus_name.c_str()), nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, nullptr,
      +[](GObject* source, GAsyncResult* result, gpointer data) noexcept {
        std::unique_ptr<Registration> registration(static_cast<Registration*>(data));
        GError* error = nullptr;
        GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
        (void)kestu::util::guarded("the tray icon's registration", [&] {
          State* state = registration->state;
          // Example: a watcher found at the start makes the generation 1, and the call carries 1.
          // If that watcher leaves before answering, the generation becomes 2, and the late answer
          // with 1 is dropped instead of marking the icon as shown.
          if (registration->generation != state->watcher_generation) return;
          if (!reply) {
            kestu::util::log_warn(fmt::format("the tray would not take the icon: {}", error ? error->message : "no answer"));
            return;
          }
          state->set_shown(true);
        });
        // Released outside the guarded part, so that its early returns cannot skip the cleanup.
        // One of the two is null, depending on how the call ended.
        if (reply) g_variant_unref(reply);
        g_clear_error(&error);
      },
      new Registration{this, watcher_generation});
}

StatusNotifier::StatusNotifier(std::string id, std::string title, std::string icon_name, TrayChoices choices,
                               Hooks hooks)
    : state_(std::make_unique<State>()) {
  state_->id = std::move(id);
  state_->title = std::move(title);
  state_->icon_name = std::move(icon_name);
  state_->choices = choices;
  state_->hooks = std::move(hooks);
}

// The state outlives every callback: the registration's answer holds only a pointer, and this
// object lives until the program ends (see DesktopLife).
StatusNotifier::~StatusNotifier() = default;

// False means that no tray can be had, and `DesktopLife` then drops the object. True means only
// that the item is exported and the watch is set: the watcher may be absent now and appear later,
// so `shown` has to be asked separately.
bool StatusNotifier::start() {
  GError* error = nullptr;
  State& s = *state_;
  s.bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (!s.bus) {
    kestu::util::log_debug(fmt::format("no session bus, so no tray icon: {}", error ? error->message : "unknown"));
    g_clear_error(&error);
    return false;
  }
  s.node = g_dbus_node_info_new_for_xml(kIntrospection, &error);
  if (!s.node) {
    kestu::util::log_error(fmt::format("the tray icon's interfaces: {}", error ? error->message : "unknown"));
    g_clear_error(&error);
    return false;
  }
  // Both objects are exported before the watch is set, so that they can already answer when a host
  // reads them after the registration.
  s.item_registration = g_dbus_connection_register_object(s.bus, kItemPath, s.node->interfaces[0], &kItemVtable,
                                                          &s, nullptr, nullptr);
  s.menu_registration = g_dbus_connection_register_object(s.bus, kMenuPath, s.node->interfaces[1], &kMenuVtable,
                                                          &s, nullptr, nullptr);
  if (!s.item_registration || !s.menu_registration) return false;
  // The name the watchers know an item by, as the protocol's hosts expect it.
  s.bus_name = fmt::format("org.kde.StatusNotifierItem-{}-1", ::getpid());
  s.name_owner = g_bus_own_name_on_connection(s.bus, s.bus_name.c_str(), G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE, nullptr,
                                              nullptr, nullptr, nullptr);
  // The callbacks run from the main loop, also for a watcher that was there before. Raising the
  // generation on both appearance and loss makes answers to earlier registrations stale, and a
  // restarted watcher gets a new registration.
  s.watch = g_bus_watch_name_on_connection(
      s.bus, kWatcherName, G_BUS_NAME_WATCHER_FLAGS_NONE,
      +[](GDBusConnection*, const gchar*, const gchar*, gpointer data) noexcept {
        auto* state = static_cast<State*>(data);
        (void)kestu::util::guarded("the tray's watcher", [&] {
          ++state->watcher_generation;
          state->register_with_watcher();
        });
      },
      +[](GDBusConnection*, const gchar*, gpointer data) noexcept {
        auto* state = static_cast<State*>(data);
        (void)kestu::util::guarded("the tray's watcher", [&] {
          ++state->watcher_generation;
          state->set_shown(false);
        });
      },
      &s, nullptr);
  return true;
}

bool StatusNotifier::shown() const { return state_->shown; }

void StatusNotifier::set_choices(const TrayChoices& choices) {
  State& s = *state_;
  s.choices = choices;
  // The choices are stored before this test, so a call ahead of `start` still counts; there is
  // merely nobody to signal yet.
  if (!s.bus) return;
  // Raised before the signals so that `LayoutUpdated` and the `GetLayout` that follows carry the
  // same new number, for example 2 after the first change.
  ++s.revision;
  GVariantBuilder updated, removed;
  g_variant_builder_init(&updated, G_VARIANT_TYPE("a(ia{sv})"));
  g_variant_builder_init(&removed, G_VARIANT_TYPE("a(ias)"));
  // Entries with a checkmark are sent with their full properties, since their state follows the
  // choices. `removed` stays empty, and the parent 0 in the second signal stands for the whole
  // menu.
  for (const auto& entry : tray_menu(choices))
    if (entry.checked) g_variant_builder_add(&updated, "(i@a{sv})", entry.id, State::entry_properties(entry, nullptr));
  s.emit(kMenuPath, kMenuInterface, "ItemsPropertiesUpdated", g_variant_new("(a(ia{sv})a(ias))", &updated, &removed));
  s.emit(kMenuPath, kMenuInterface, "LayoutUpdated", g_variant_new("(ui)", s.revision, 0));
}

void StatusNotifier::set_unread(const Unread& unread) {
  State& s = *state_;
  // An unchanged state sends nothing, which spares hosts from fetching the same pixmaps again.
  if (s.unread == unread) return;
  s.unread = unread;
  if (!s.bus) return;
  // The signals carry no data; they prompt hosts to read the icon and tooltip properties anew, so
  // `unread` must already hold the new value.
  s.emit(kItemPath, kItemInterface, "NewIcon", nullptr);
  s.emit(kItemPath, kItemInterface, "NewToolTip", nullptr);
}

}  // namespace tovra
