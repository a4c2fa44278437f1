// The app command set: what the application is (from the context built at start-up and the
// packaging marker) and the few application-wide requests this platform has.
#include <array>

#include "kestu/process/bundle_type.hpp"
#include "kestu/process/version.hpp"
#include "kestu/plugins/command_plugin.hpp"
#include "kestu/plugins/core_commands.hpp"
#include "kestu/plugins/window/theme_arg.hpp"
#include "kestu/dispatch/command.hpp"
#include "kestu/image/image.hpp"
#include "kestu/util/log.hpp"

namespace kestu::commands {

namespace {

// A copy of the context's icon, owned by the image, so that closing the resource or the
// context's icon going away cannot affect one another.
nlohmann::json default_window_icon(const InvokeMessage& m) {
  const auto& icon = m.app.manager().context().default_window_icon;
  if (!icon) return nullptr;
  return m.webview.resources().add(std::make_shared<Image>(icon->rgba, icon->width, icon->height));
}

}  // namespace

std::unique_ptr<Plugin> app_plugin() {
  CommandSet set;
  set.add(command("name").sync([](const InvokeMessage& m) { return m.app.manager().package_info().name; }));
  set.add(command("version").sync(
      [](const InvokeMessage& m) { return m.app.manager().package_info().version.to_string(); }));
  set.add(command("kestu_version").sync([] { return std::string(kKestuVersion); }));
  set.add(command("identifier").sync([](const InvokeMessage& m) { return m.app.manager().config().identifier; }));
  set.add(command("bundle_type").sync([]() -> nlohmann::json {
    const auto type = bundle_type();
    if (!type) return nullptr;
    return std::string(name(*type));
  }));
  // Showing and hiding the whole application, the dock and the web data stores exist on other
  // desktops; here they are answered without effect, so pages written for those run unchanged.
  set.add(command("app_show").sync([] {}));
  set.add(command("app_hide").sync([] {}));
  set.add(command("default_window_icon").sync(default_window_icon));
  set.add(command("supports_multiple_windows").sync([] { return true; }));
  // Posted without waiting for the main thread; a loop that has gone has nothing to theme.
  set.add(command("set_app_theme")
              .arg<std::optional<runtime::Theme>>("theme")
              .async([](const InvokeMessage& m, std::optional<runtime::Theme> theme) { m.app.set_theme(theme); }));
  set.add(command("set_dock_visibility").arg<bool>("visible").async([](bool) {}));
  set.add(command("fetch_data_store_identifiers").async([] { return nlohmann::json::array(); }));
  set.add(command("remove_data_store").arg<std::array<std::uint8_t, 16>>("uuid").async([](std::array<std::uint8_t, 16>) {}));
  return command_plugin("app", std::move(set));
}

}  // namespace kestu::commands
