// A host for WebKitWebDriver: one window "main" showing test://localhost/webdriver.html. It
// checks nothing itself; the driver starts it, drives it and closes its window, which ends it.
#include "harness/scenario.hpp"

using namespace kestu;

int main() {
  // A driver that dies without closing the window must not leave the host behind.
  e2e::start_watchdog(std::chrono::seconds(150));
  WindowConfig main;
  main.url = WebviewUrl::custom_protocol("test://localhost/webdriver.html");
  auto builder = e2e::test_builder();
  builder.register_uri_scheme_protocol("test", e2e::file_scheme(e2e::pages_dir()));
  if (auto r = std::move(builder).run(e2e::test_context({main})); !r) e2e::fail(r.error().message());
  return 0;
}
