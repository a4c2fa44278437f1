#include "tovra/lib.hpp"

#include <fmt/format.h>
#include <glib-unix.h>

#include <csignal>

#include <cstdio>
#include <cstdlib>

#include "kestu/app/builder.hpp"
#include "kestu/app/context_thread.hpp"
#include "kestu/runtime/factory.hpp"
#include "tovra/commands.hpp"
#include "tovra/config.hpp"
#include "tovra/client_context.hpp"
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

// Brings the running window to the front for a later start.
void raise_main_window(const kestu::AppHandle& app) {
  auto window = app.get_window("main");
  if (!window) return;
  (void)window->dispatcher().set(wm::Unminimize{});
  (void)window->dispatcher().set(wm::Show{});
  (void)window->dispatcher().set(wm::SetFocus{});
}

// Logout and shutdown end a session's programs with SIGTERM, a terminal's Ctrl+C sends SIGINT
// and a closed terminal SIGHUP. Each ends the client as destroying its windows does, with the
// main window's place kept first: no close request, which would keep it, comes then.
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
            if (auto window = e->app.get_window("main")) e->memory->save(*window);
            // Every window, pop-ups of the service too: the program ends with the last of them.
            for (const auto& window : e->app.manager().windows.snapshot()) (void)window.dispatcher().destroy();
          });
          return G_SOURCE_CONTINUE;
        },
        ending);
}

}  // namespace

void run() {
  const std::string identifier = make_config().identifier;
  const auto data_home = kestu::util::xdg::data_home();
  const auto config_home = kestu::util::xdg::config_home();
  if (!data_home || !config_home) kestu::util::fatal("Tovra needs a home directory for its data and settings");

  // Settled before anything is built: a later start must not make a window or run setup.
  Instance::Outcome outcome;
  auto instance = Instance::claim(identifier, *data_home / identifier, outcome);
  if (!instance) {
    std::fprintf(stderr, "%s\n", instance.error().c_str());
    std::exit(1);
  }
  if (outcome == Instance::Outcome::HandedOver) std::exit(0);
  // Held to the end of the process: the bus name and the lock go with it.
  static std::unique_ptr<Instance> held = std::move(*instance);

  auto service = service_config();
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
  builder.setup([memory](kestu::App& app) -> std::expected<void, std::string> {
    memory->restore(app.handle());
    end_on_signals(app.handle(), memory);
    held->on_activate([handle = app.handle()] { raise_main_window(handle); });
    return {};
  });

  kestu::Context context = kestu::create_context_on_thread(&make_context);
  if (auto r = std::move(builder).run(std::move(context)); !r)
    kestu::util::fatal(fmt::format("error while running kestu application: {}", r.error().message()));
}

}  // namespace tovra
