// A host for WebKitWebDriver: one window "main" showing test://localhost/webdriver.html. It
// checks nothing itself; the driver starts it, drives it and closes its window, which ends it.
#include "kestu/config/package_info.hpp"
#include "harness/scenario.hpp"

using namespace kestu;

int main() {
  // A driver that dies without closing the window must not leave the host behind.
  e2e::start_watchdog(std::chrono::seconds(150));
  auto main = e2e::page_window("webdriver.html");
  auto builder = e2e::page_builder();
  auto context = e2e::test_context({main});
  // A version with three distinct non-zero parts, so the session shows each in its place.
  auto package = make_package_info("Kestu E2E", "2.5.7", "tests", "A WebDriver host", "kestu-e2e");
  if (!package) e2e::fail("package info");
  context.config.version = "2.5.7";
  context.package_info = std::move(*package);
  if (auto r = std::move(builder).run(std::move(context)); !r) e2e::fail(r.error().message());
  return 0;
}
