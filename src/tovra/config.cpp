/*
 * Fills in the configuration and the package description from values compiled into the program.
 * Both take the product name and version from the same two constants, so they cannot disagree.
 */
#include "tovra/config.hpp"

namespace tovra {
namespace {

constexpr const char* kProductName = "Tovra";
constexpr const char* kVersion = "0.1.0";

kestu::WindowConfig main_window() {
  kestu::WindowConfig window;
  window.title = "Tovra";
  window.width = 1200;
  window.height = 820;
  return window;
}

}  // namespace

kestu::Config make_config() {
  kestu::Config config;
  config.product_name = kProductName;
  config.version = kVersion;
  // run() also derives the data and settings directories and the session bus name from this, so
  // changing it leaves existing data behind and lets a build with the old identifier run
  // alongside.
  config.identifier = "com.quenfo.tovra";

  config.app.windows.push_back(main_window());
  config.app.with_global_api = true;
  // No application id is registered, so several instances may run side by side.
  config.app.enable_gtk_app_id = false;
  config.app.security.freeze_prototype = false;
  config.app.security.dangerous_disable_asset_csp_modification = false;
  config.app.security.pattern = kestu::Pattern::Brownfield;

  config.build.frontend_dist = "../src";
  config.bundle.icon = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.icns",
                        "icons/icon.ico"};
  return config;
}

kestu::util::Result<kestu::PackageInfo> make_package_info() {
  return kestu::make_package_info(kProductName, kVersion, "you", "A Kestu App", "tovra-release");
}

}  // namespace tovra
