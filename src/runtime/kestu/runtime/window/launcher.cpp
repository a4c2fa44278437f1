// Badge and progress through the launcher entry API that docks and panels listen to on the
// session bus: one "Update" signal naming the desktop entry, with only the properties that change.
#include "kestu/runtime/window/launcher.hpp"

#include <fmt/format.h>
#include <gio/gio.h>

#include <algorithm>
#include <set>
#include <string>

#include "kestu/runtime/log.hpp"
#include "kestu/util/glib.hpp"

namespace kestu::runtime {

namespace {

constexpr const char* kInterface = "com.canonical.Unity.LauncherEntry";

// Consumes the floating properties variant.
void emit_update(const std::string& desktop_filename, GVariant* properties) {
  const std::string app_uri = "application://" + desktop_filename;
  const auto parameters = util::GVariantPtr::sink(g_variant_new("(s@a{sv})", app_uri.c_str(), properties));

  util::GErrorPtr error;
  const auto bus = util::GObjectPtr<GDBusConnection>::adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, error.out()));
  if (!bus) {
    log_error(fmt::format("failed to update the launcher entry: {}", util::message_of(error, "no session bus")));
    return;
  }
  // Each entry gets an object path of its own so that listeners can tell senders apart.
  const std::string path = fmt::format("/com/canonical/unity/launcherentry/{}", g_str_hash(app_uri.c_str()));
  if (!g_dbus_connection_emit_signal(bus.get(), nullptr, path.c_str(), kInterface, "Update", parameters.get(),
                                     error.out()))
    log_error(fmt::format("failed to update the launcher entry: {}", util::message_of(error, "unknown error")));
}

}  // namespace

void set_badge_count(const std::optional<std::int64_t>& count, const std::optional<std::string>& desktop_filename) {
  if (!desktop_filename) return;  // without an entry name no launcher can find the application
  GVariantBuilder builder;
  g_variant_builder_init(&builder, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&builder, "{sv}", "count", g_variant_new_int64(count.value_or(0)));
  g_variant_builder_add(&builder, "{sv}", "count-visible", g_variant_new_boolean(count.has_value()));
  emit_update(*desktop_filename, g_variant_builder_end(&builder));
}

void set_unread_badge(const std::optional<std::int64_t>& count, bool urgent, const std::string& desktop_filename) {
  GVariantBuilder builder;
  g_variant_builder_init(&builder, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&builder, "{sv}", "count", g_variant_new_int64(count.value_or(0)));
  g_variant_builder_add(&builder, "{sv}", "count-visible", g_variant_new_boolean(count.has_value()));
  g_variant_builder_add(&builder, "{sv}", "urgent", g_variant_new_boolean(urgent));
  emit_update(desktop_filename, g_variant_builder_end(&builder));
}

void set_launcher_urgent(bool urgent, const std::string& desktop_filename) {
  GVariantBuilder builder;
  g_variant_builder_init(&builder, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&builder, "{sv}", "urgent", g_variant_new_boolean(urgent));
  emit_update(desktop_filename, g_variant_builder_end(&builder));
}

void set_progress_bar(const ProgressBarState& state) {
  if (!state.desktop_filename) return;
  GVariantBuilder builder;
  g_variant_builder_init(&builder, G_VARIANT_TYPE("a{sv}"));
  if (state.progress) {
    const double fraction = static_cast<double>(std::min<std::uint64_t>(*state.progress, 100)) / 100.0;
    g_variant_builder_add(&builder, "{sv}", "progress", g_variant_new_double(fraction));
  }
  if (state.status) {
    const bool visible = *state.status != ProgressBarStatus::None;
    g_variant_builder_add(&builder, "{sv}", "progress-visible", g_variant_new_boolean(visible));
    // The launcher API has no error colour; asking for attention is its nearest signal. The
    // flag is shared with the unread marker, so progress takes back only the urgency it set.
    static std::set<std::string> urgent_for_error;  // main thread only, by desktop entry
    const bool error = *state.status == ProgressBarStatus::Error;
    if (error || urgent_for_error.contains(*state.desktop_filename))
      g_variant_builder_add(&builder, "{sv}", "urgent", g_variant_new_boolean(error));
    if (error) urgent_for_error.insert(*state.desktop_filename);
    else urgent_for_error.erase(*state.desktop_filename);
  }
  emit_update(*state.desktop_filename, g_variant_builder_end(&builder));
}

}  // namespace kestu::runtime
