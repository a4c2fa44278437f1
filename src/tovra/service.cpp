#include "tovra/service.hpp"

#include <fmt/format.h>

#include <cstdio>

#include "core/service/permission_memory.hpp"
#include "tovra/config.hpp"
#include "tovra/service_host.hpp"
#include "util/xdg.hpp"

namespace tovra {

namespace {

// The application's data directory, as the path commands name it ($XDG_DATA_HOME/<identifier>).
std::filesystem::path data_directory() {
  const auto home = kestu::util::xdg::data_home();
  return home.value_or(kestu::util::xdg::temp_dir()) / make_config().identifier;
}

}  // namespace

std::shared_ptr<const kestu::runtime::ServiceIntegration> service_integration() {
  auto service = std::make_shared<kestu::runtime::ServiceIntegration>();
  service->origin = fmt::format("https://{}", service_host());
  service->data_directory = data_directory();
  const auto config = make_config();
  service->application_name = config.product_name.value_or("Tovra");
  service->desktop_entry = service->application_name + ".desktop";
  service->icon_name = config.identifier;
  // open_file / reveal_file: left to the desktop's default handler until the opener's launch
  // and reveal are wired here.
  return service;
}

int reset_permissions() {
  const auto file = kestu::runtime::permission_file(data_directory());
  if (auto r = kestu::service::PermissionMemory::forget_all(file); !r) {
    std::fprintf(stderr, "tovra: %s\n", r.error().message().c_str());
    return 1;
  }
  std::printf("Forgot the answers about microphone, camera and screen sharing.\n");
  return 0;
}

}  // namespace tovra
