#include "kestu/plugins/plugin_builder.hpp"
// Navigation decisions and placement: the first navigation of a web view is allowed although a
// plugin denies everything (the web view is not registered yet), later ones are denied; page
// loads reach the hooks; a web view on auto-resize keeps its share of the window.
#include <fmt/format.h>

#include "harness/scenario.hpp"

using namespace kestu;
namespace vm = runtime::vm;
namespace wm = runtime::wm;

namespace {

e2e::EventLog loads;
std::atomic<int> asked{0};

void scenario(const AppHandle& app) {
  auto main = app.get_webview("main");
  e2e::wait_until([] { return loads.count("plugin:finished:test://localhost/index.html") == 1; }, "first page load");
  e2e::check(loads.count("app:finished:test://localhost/index.html") == 1, "the application's page-load hook missed it");
  auto at = [](const std::string& entry) {
    auto all = loads.entries();
    return std::find(all.begin(), all.end(), entry) - all.begin();
  };
  e2e::check(at("app:started:test://localhost/index.html") < at("plugin:started:test://localhost/index.html"),
             "the application's hook did not run before the plugins': " + loads.joined());

  (void)main->dispatcher().set(vm::Navigate{"test://localhost/second.html"});
  e2e::wait_until([] { return asked.load() >= 1; }, "the plugin being asked about the second navigation");
  // The decision is final once the plugin has answered; a page round trip later the page is
  // still the first one. The load log is read again at the end, after many more round trips.
  e2e::check(e2e::eval_json(*main, "location.pathname") == "/index.html", "a navigation denied by a plugin happened");
  auto url = main->dispatcher().get<vm::Url>();
  e2e::check(url && *url == "test://localhost/index.html", "a navigation denied by a plugin happened: " + url.value_or("?"));

  // Auto-resize keeps the left half of the window when it grows from 800 to 1000.
  auto window = app.get_window("main");
  using runtime::LogicalPosition;
  using runtime::LogicalSize;
  (void)main->dispatcher().set(vm::SetBounds{{runtime::Position{LogicalPosition{0, 0}}, runtime::Size{LogicalSize{400, 600}}}});
  (void)main->dispatcher().set(vm::SetAutoResize{true});
  (void)window->dispatcher().set(wm::SetSize{runtime::Size{LogicalSize{1000, 600}}});
  e2e::wait_until(
      [&] {
        auto bounds = main->dispatcher().get<vm::Bounds>();
        return bounds && std::abs(bounds->size.to_logical(1).width - 500) < 1;
      },
      "the web view following the window to half of 1000 pixels");
  e2e::check(loads.joined().find("second.html") == std::string::npos, "a denied navigation loaded: " + loads.joined());
}

}  // namespace

int main() {
  e2e::start_watchdog();
  auto config = e2e::page_window("index.html");

  auto builder = e2e::page_builder();
  builder.on_page_load([](const Webview&, const PageLoadPayload& p) {
    loads.add(fmt::format("app:{}:{}", p.event == PageLoadPayload::Event::Started ? "started" : "finished", p.url));
  });
  builder.plugin(std::move(*PluginBuilder("deny-all")
                                .on_navigation([](const Webview&, const std::string&) {
                                  ++asked;
                                  return false;
                                })
                                .on_page_load([](const Webview&, const PageLoadPayload& p) {
                                  loads.add(fmt::format("plugin:{}:{}",
                                                        p.event == PageLoadPayload::Event::Started ? "started" : "finished",
                                                        p.url));
                                })
                                .try_build()));
  e2e::run_after_ready(std::move(builder), e2e::test_context({config}), scenario);
}
