#include "tovra/lib.hpp"

#include <fmt/format.h>
#include <glib-unix.h>

#include <csignal>

#include <cstdio>
#include <cstdlib>

#include "kestu/app/builder.hpp"
#include "kestu/app/context_thread.hpp"
#include "kestu/runtime/factory.hpp"
#include "tovra/command_line.hpp"
#include "tovra/commands.hpp"
#include "tovra/config.hpp"
#include "tovra/client_context.hpp"
#include "tovra/desktop/autostart.hpp"
#include "tovra/desktop/deep_link.hpp"
#include "tovra/desktop/desktop_life.hpp"
#include "tovra/instance.hpp"
#include "tovra/links.hpp"
#include "tovra/resilience.hpp"
#include "tovra/window_memory.hpp"
#include "tovra/service.hpp"
#include "tovra/service_host.hpp"
#include "kestu/util/log.hpp"
#include "kestu/util/task/boundary.hpp"
#include "kestu/util/xdg.hpp"

namespace tovra {

namespace {

namespace wm = kestu::runtime::wm;

// Brings the running window to the front, with the activation token of the start, click or
// launch that asked for it (empty: none).
void raise_main_window(const kestu::AppHandle& app, const std::string& activation_token = {}) {
  auto window = app.get_window("main");
  if (!window) return;
  (void)window->dispatcher().set(wm::Unminimize{});
  (void)window->dispatcher().set(wm::Show{});
  (void)window->dispatcher().set(wm::SetFocus{activation_token});
}

// Ends the client as destroying its windows does, with the main window's place kept first: no
// close request, which would keep it (or hide it), comes then.
void end_program(const kestu::AppHandle& app, WindowMemory& memory) {
  if (auto window = app.get_window("main")) memory.save(*window);
  // Every window, pop-ups of the service too: the program ends with the last of them.
  for (const auto& window : app.manager().windows.snapshot()) (void)window.dispatcher().destroy();
}

// Logout and shutdown end a session's programs with SIGTERM, a terminal's Ctrl+C sends SIGINT
// and a closed terminal SIGHUP. Each ends the client as the tray's Quit does.
void end_on_signals(kestu::AppHandle app, std::shared_ptr<WindowMemory> memory) {
  struct Ending {
    kestu::AppHandle app;
    std::shared_ptr<WindowMemory> memory;
  };
  // Lives as long as the process, as the sources that use it do.
  auto* ending = new Ending{std::move(app), std::move(memory)};
  for (int signal : {SIGTERM, SIGINT, SIGHUP})
    g_unix_signal_add(
        signal,
        +[](gpointer data) noexcept -> gboolean {
          (void)kestu::util::guarded("end on a signal", [&] {
            auto* e = static_cast<Ending*>(data);
            end_program(e->app, *e->memory);
          });
          return G_SOURCE_CONTINUE;
        },
        ending);
}

// A later start: the page its link names opens in the main window, which comes forward unless
// the start was a hidden one. The link is read again here, since any program of the session
// can call the running client.
void take_activation(const kestu::AppHandle& app, const Activation& request) {
  if (!request.link.empty()) {
    auto target = deep_link_target(request.link, service_host());
    auto webview = app.get_webview("main");
    if (!target) {
      kestu::util::log_warn(fmt::format("a later start's link {} was refused: {}", request.link, target.error()));
    } else if (webview) {
      if (auto r = webview->dispatcher().set(kestu::runtime::vm::Navigate{*target}); !r)
        kestu::util::log_warn(fmt::format("could not open {}: {}", *target, r.error().message()));
    }
  }
  if (request.raise || !request.link.empty()) raise_main_window(app, request.activation_token);
}

// The main window as this start wants it: hidden for `--background`, on the linked page.
void shape_main_window(kestu::Context& context, const CommandLine& command) {
  for (auto& window : context.config.app.windows) {
    if (window.label != "main") continue;
    if (command.background) window.visible = false;
    if (!command.link.empty()) window.url = kestu::WebviewUrl::external(command.link);
  }
}

}  // namespace

void run(const CommandLine& command) {
  const std::string identifier = make_config().identifier;
  const auto data_home = kestu::util::xdg::data_home();
  const auto config_home = kestu::util::xdg::config_home();
  if (!data_home || !config_home) kestu::util::fatal("Tovra needs a home directory for its data and settings");

  // Settled before anything is built: a later start must not make a window or run setup. The
  // launcher's token goes with a later start's request; the first start's own window uses it.
  const std::string activation_token = take_activation_token();
  Instance::Outcome outcome;
  auto instance = Instance::claim(identifier, *data_home / identifier, outcome,
                                  Activation{command.link, !command.background, activation_token});
  if (!instance) {
    std::fprintf(stderr, "%s\n", instance.error().c_str());
    std::exit(1);
  }
  if (outcome == Instance::Outcome::HandedOver) std::exit(0);
  // Held to the end of the process: the bus name and the lock go with it.
  static std::unique_ptr<Instance> held = std::move(*instance);

  auto service = service_config();
  auto desktop = std::make_shared<DesktopLife>(
      DesktopLife::Paths{*config_home / identifier / "desktop.json", autostart_file(*config_home, service->desktop_entry)},
      DesktopLife::Names{identifier, service->application_name, service->icon_name});
  service->unread_changed = [desktop](std::optional<std::int64_t> count, bool urgent) {
    desktop->unread_changed(count, urgent);
  };
  service->notifications_muted = [desktop] { return desktop->notifications_muted(); };
  service->quitting = [desktop] { desktop->quitting(); };
  held->on_reset_permissions([answers = service->permissions]() -> std::expected<void, std::string> {
    if (auto r = answers->forget_all_and_rewrite(); !r) return std::unexpected(r.error().message());
    return {};
  });
  auto builder = kestu::Builder::make_default();
  builder.runtime(native::service_runtime(service));
  builder.plugin(opener_plugin());
  builder.invoke_handler(&handle_command);
  builder.link_policy(link_policy(link_rules()));

  Resilience::install(builder, std::make_shared<Resilience>(fmt::format("https://{}/chat.html", service_host())));
  auto memory = std::make_shared<WindowMemory>(*config_home / identifier / "window-state.json");
  WindowMemory::install(builder, memory);
  DesktopLife::install(builder, desktop);
  const bool shown_at_start = !command.background;
  builder.setup([memory, desktop, activation_token, shown_at_start](kestu::App& app) -> std::expected<void, std::string> {
    memory->restore(app.handle());
    // The window the launcher waits for: the token ends its startup notification on X11 and
    // lets the compositor focus the window on Wayland.
    if (shown_at_start && !activation_token.empty()) raise_main_window(app.handle(), activation_token);
    end_on_signals(app.handle(), memory);
    desktop->start([handle = app.handle()] { raise_main_window(handle); },
                   [handle = app.handle(), memory] { end_program(handle, *memory); });
    held->on_activate([handle = app.handle()](const Activation& request) { take_activation(handle, request); });
    return {};
  });

  kestu::Context context = kestu::create_context_on_thread(&make_context);
  shape_main_window(context, command);
  if (auto r = std::move(builder).run(std::move(context)); !r)
    kestu::util::fatal(fmt::format("error while running kestu application: {}", r.error().message()));
}

}  // namespace tovra
