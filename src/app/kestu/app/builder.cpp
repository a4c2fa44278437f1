#include "kestu/app/builder.hpp"

#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>

#include "kestu/ipc/channel_data_queue.hpp"
#include "kestu/app/ipc_handlers.hpp"
#include "kestu/scripts/scripts.hpp"
#include "kestu/util/log.hpp"
#include "kestu/util/os_random.hpp"
#include "kestu/util/z85.hpp"

namespace kestu {

Builder Builder::make_default() {
  Builder b;
  std::array<std::byte, 16> bytes{};
  if (!util::fill_random(bytes)) util::fatal(util::kInternalFailure);
  auto key = util::z85::encode(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  if (!key) util::fatal(util::kInternalFailure);
  b.settings_.invoke_key = std::move(*key);
  auto script = scripts::render_invoke_initialization_script(b.settings_.invoke_key);
  if (!script) util::fatal(util::kInternalFailure);
  b.settings_.invoke_initialization_script = std::move(*script);
  // Unrecognised commands are reported by dispatch; the default handler knows none.
  b.settings_.invoke_handler = [](Invoke&) { return false; };
  return b;
}

Builder& Builder::runtime(runtime::RuntimeFactory factory) {
  runtime_factory_ = std::move(factory);
  return *this;
}
Builder& Builder::plugin(std::unique_ptr<Plugin> plugin) {
  plugins_.register_plugin(std::move(plugin));
  return *this;
}
Builder& Builder::invoke_handler(InvokeHandler handler) {
  settings_.invoke_handler = std::move(handler);
  return *this;
}
Builder& Builder::setup(SetupHook hook) {
  setup_ = std::move(hook);
  return *this;
}
Builder& Builder::on_window_event(WindowEventListener listener) {
  settings_.window_event_listeners.push_back(std::move(listener));
  return *this;
}
Builder& Builder::menu(MenuBuilder builder) {
  menu_builder_ = std::move(builder);
  return *this;
}
Builder& Builder::on_menu_event(MenuEventListener listener) {
  settings_.menu_event_listeners.push_back(std::move(listener));
  return *this;
}
Builder& Builder::on_page_load(PageLoadHook hook) {
  settings_.on_page_load = std::move(hook);
  return *this;
}
Builder& Builder::on_load_trouble(LoadTroubleHook hook) {
  settings_.on_load_trouble = std::move(hook);
  return *this;
}
Builder& Builder::link_policy(LinkPolicy policy) {
  settings_.link_policy = std::make_shared<const LinkPolicy>(std::move(policy));
  return *this;
}
Builder& Builder::register_uri_scheme_protocol(std::string scheme, UriSchemeHandler handler) {
  uri_scheme_protocols_.insert_or_assign(std::move(scheme), std::move(handler));
  return *this;
}
Builder& Builder::any_thread(bool value) {
  any_thread_ = value;
  return *this;
}

Result<App> Builder::build(Context context) && {
  // 1. The application manager, from the context and the builder's parts.
  const bool register_app_id = context.config.app.enable_gtk_app_id;
  std::string identifier = context.config.identifier;
  auto manager = std::make_shared<AppManager>(std::move(context));
  manager->plugins = std::move(plugins_);
  static_cast<AppSettings&>(*manager) = std::move(settings_);
  manager->uri_scheme_protocols = std::move(uri_scheme_protocols_);
  for (auto& apply : managed_) apply(manager->state);
  // The IPC layer's `ipc` scheme and postMessage handlers, asked for by every web view (invoke dispatch).
  install_ipc_handlers(*manager);

  // 2. The runtime and its event loop.
  runtime::InitArgs args;
  if (register_app_id) args.application_id = identifier;
  args.any_thread = any_thread_;
  const auto& package = manager->package_info();
  args.application_name = package.name;
  args.application_version = {static_cast<unsigned>(package.version.major), static_cast<unsigned>(package.version.minor),
                              static_cast<unsigned>(package.version.patch)};
  if (!runtime_factory_) return fail(Error::other("no runtime to build the application on: the builder was given no runtime factory"));
  auto rt = runtime_factory_(args);
  if (!rt) return fail(Error::runtime(rt.error()));

  // 3. Native menu activations reach the loop as user events (the menu library joins here).

  // 4. The app and its handle.
  AppHandle handle(manager, (*rt)->handle());
  App app(*rt, std::move(setup_), handle);

  // 5. The application menu, before any window exists to show it.
  if (menu_builder_) {
    auto menu = (*menu_builder_)(handle);
    if (!menu) return std::unexpected(std::move(menu.error()));
    if (auto set = handle.set_menu(std::move(*menu)); !set) return std::unexpected(std::move(set.error()));
  }

  // Initialised plugins hold handles on the manager, which holds them: a build that fails from
  // here on empties the store, or the whole application would outlive the error it returns.
  auto abandon = [&manager](Error error) -> Result<App> {
    std::lock_guard lock(manager->plugins_mutex);
    manager->plugins.plugins().clear();
    return std::unexpected(std::move(error));
  };

  // 6. The core plugins, each initialised at registration.
  for (auto& plugin : core_plugins())
    if (auto r = handle.plugin(std::move(plugin)); !r) return abandon(r.error());

  // 7. The framework's own states; a type already managed keeps its value.
  (void)manager->state.emplace<Env>(read_env());
  (void)manager->state.emplace<Scopes>();
  // The queue of answers parked for the channel fetch command (channels).
  (void)manager->state.emplace<ChannelDataIpcQueue>();

  // 8. The channel plugin, which carries large answers to pages.
  if (auto r = handle.plugin(channel_plugin()); !r) return abandon(r.error());

  // 9. The initialisation pass over every plugin, in store order.
  {
    std::lock_guard lock(manager->plugins_mutex);
    for (auto& plugin : manager->plugins.plugins())
      if (auto r = initialize_plugin(*plugin, handle, manager->config().plugins); !r) return abandon(r.error());
  }

  // 10.
  return app;
}

Result<> Builder::run(Context context) && {
  auto app = std::move(*this).build(std::move(context));
  if (!app) return std::unexpected(app.error());
  std::move(*app).run([](const AppHandle&, const RunEvent&) {});
}

}  // namespace kestu
