#include "tovra/service.hpp"

#include <fmt/format.h>

#include <cstdio>

#include "kestu/plugins/opener/launch.hpp"
#include "kestu/plugins/opener/reveal.hpp"
#include "tovra/service/permission_memory.hpp"
#include "tovra/config.hpp"
#include "tovra/icon.hpp"
#include "tovra/instance.hpp"
#include "tovra/service_host.hpp"
#include "kestu/util/log.hpp"
#include "kestu/util/task/workers.hpp"
#include "kestu/util/xdg.hpp"

namespace tovra {

namespace {

// Off the main thread: starting a handler waits for its exec, and a reveal for the bus.
void on_worker(std::function<kestu::opener::Result<>()> action, std::string what) {
  (void)kestu::util::workers().spawn([action = std::move(action), what = std::move(what)] {
    if (auto r = action(); !r) kestu::util::log_warn(fmt::format("could not {}: {}", what, r.error().message()));
  });
}

// The application's data directory, as the path commands name it ($XDG_DATA_HOME/<identifier>).
std::filesystem::path data_directory() {
  const auto home = kestu::util::xdg::data_home();
  return home.value_or(kestu::util::xdg::temp_dir()) / make_config().identifier;
}

}  // namespace

std::shared_ptr<native::ServiceConfig> service_config() {
  auto service = std::make_shared<native::ServiceConfig>();
  service->origin = fmt::format("https://{}", service_host());
  service->data_directory = data_directory();
  if (const auto config_home = kestu::util::xdg::config_home())
    service->config_directory = *config_home / make_config().identifier;
  service->permissions = std::make_shared<tovra::service::PermissionMemory>(
      tovra::service::PermissionMemory::load(tovra::service::permission_file(service->data_directory)));
  const auto config = make_config();
  service->application_name = config.product_name.value_or("Tovra");
  service->desktop_entry = service->application_name + ".desktop";
  service->icon_name = config.identifier;
  service->icon_pngs = window_icon_pngs();
  // The background of the start page (frontend/index.html), which a new window shows at once.
  service->background = "#000000";
  // A finished download's actions: the file the client itself wrote into the download
  // directory, so no scope is asked.
  service->open_file = [](const std::string& path) {
    on_worker([path] { return kestu::opener::open_target(path, std::nullopt); }, "open " + path);
  };
  service->reveal_file = [](const std::string& path) {
    on_worker([path] { return kestu::opener::reveal_items_in_dir({path}); }, "show " + path + " in its folder");
  };
  return service;
}

int reset_permissions() {
  // A running client holds the answers in memory and writes them back with its next one, so it
  // is the one to forget them; the file is removed here only when none runs.
  auto handed = Instance::hand_reset(make_config().identifier, data_directory());
  if (!handed) {
    std::fprintf(stderr, "tovra: %s\n", handed.error().c_str());
    return 1;
  }
  const auto file = tovra::service::permission_file(data_directory());
  if (*handed == Instance::Reset::NoneRuns)
    if (auto r = tovra::service::PermissionMemory::forget_all(file); !r) {
      std::fprintf(stderr, "tovra: %s\n", r.error().message().c_str());
      return 1;
    }
  std::printf("Forgot the answers about microphone, camera and screen sharing.\n");
  return 0;
}

}  // namespace tovra
