// Tovra's own start page, embedded a second time with a loopback service host: it shows the
// loading line, asks for the chat page and for no other asset, and the app scheme serves the
// root however it is written.
#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "kestu/plugins/plugin_builder.hpp"
#include "kestu/manager/app_manager.hpp"
#include "kestu/manager/app_scheme_handler.hpp"
#include "e2e_assets_tovra_frontend.hpp"
#include "harness/scenario.hpp"

using namespace kestu;

namespace {

const std::string kChatUrl = fmt::format("https://127.0.0.1:{}/chat.html", KESTU_E2E_SERVICE_PORT);

e2e::EventLog app_requests;  // URIs the app scheme was asked for
e2e::EventLog navigations;   // navigations the web view attempted
e2e::EventLog ipc_requests;  // calls the page made
UriSchemeHandler framework_scheme;

// Stands in front of the framework's own handler, so every request is seen before it is served.
void counting_scheme(const std::string& label, HttpRequest request, UriSchemeResponder responder) {
  app_requests.add(request.uri);
  framework_scheme(label, std::move(request), std::move(responder));
}

// The start page needs no command; any call it makes is noted and refused.
void noting_ipc(const std::string&, HttpRequest request, UriSchemeResponder responder) {
  ipc_requests.add(request.method + " " + request.uri);
  HttpResponse refused;
  refused.status = 500;
  responder.respond(std::move(refused));
}

void scenario(const AppHandle& app) {
  auto main = app.get_webview("main");
  e2e::check(main.has_value(), "the main web view is registered");

  e2e::wait_until([] { return navigations.count(kChatUrl) > 0; }, "the start page asking for the chat page");
  e2e::wait_for_js(*main, "document.readyState === 'complete'", "the start page loaded");
  const auto shown = e2e::eval_json(
      *main, "[location.href, document.title, document.querySelector('p.load').textContent,"
             " getComputedStyle(document.body).backgroundColor]");
  e2e::check(shown == nlohmann::json::parse(R"json(["kestu://localhost", "Tovra", "Loading Tovra\u2026", "rgb(0, 0, 0)"])json"),
             "the start page shows " + shown.dump());
  // Only the chat page (the refresh and the script may both ask) and nothing else.
  for (const auto& url : navigations.entries())
    e2e::check(url == kChatUrl || url == "kestu://localhost", "unexpected navigation to " + url);

  e2e::check(ipc_requests.entries().empty(), "the start page made calls: " + ipc_requests.joined());
  const auto asked = app_requests.entries();
  e2e::check(asked == std::vector<std::string>{"kestu://localhost"},
             "the start page made other app-scheme requests: " + app_requests.joined());

  // The root in its three spellings, and a companion file with a query and a fragment.
  (void)e2e::eval(*main, R"(
    window.__answers = null;
    Promise.all(['kestu://localhost', 'kestu://localhost/', 'kestu://localhost?x=1', 'kestu://localhost/main.js?v=2#top']
      .map((u) => fetch(u).then(async (r) => [r.status, r.headers.get('content-type'), await r.text()])))
      .then((a) => { window.__answers = a; }, (e) => { window.__answers = String(e); });
    1)");
  e2e::wait_for_js(*main, "window.__answers !== null", "the app-scheme fetches");
  const auto answers = e2e::eval_json(*main, "window.__answers");
  e2e::check(answers.is_array() && answers.size() == 4, "the fetches failed: " + answers.dump());
  const std::string start_page = answers[0][2].get<std::string>();
  e2e::check(start_page.find("Loading Tovra\u2026") != std::string::npos &&
                 start_page.find(kChatUrl) != std::string::npos,
             "the root did not serve the start page: " + start_page.substr(0, 200));
  for (std::size_t i = 0; i < 3; ++i)
    e2e::check(answers[i][0] == 200 && answers[i][1] == "text/html" && answers[i][2] == start_page,
               fmt::format("root spelling {} answered {} {}", i, answers[i][0].dump(), answers[i][1].dump()));
  e2e::check(answers[3][0] == 200 && answers[3][1] == "text/javascript" &&
                 answers[3][2].get<std::string>().find("greet") != std::string::npos,
             fmt::format("main.js answered {} {}", answers[3][0].dump(), answers[3][1].dump()));
}

}  // namespace

int main() {
  e2e::start_watchdog();
  auto ctx = e2e::test_context();
  ctx.assets = std::shared_ptr<const EmbeddedAssets>(&e2e_assets::tovra_frontend(), [](const EmbeddedAssets*) {});

  auto builder = e2e::test_builder();
  builder.register_uri_scheme_protocol("kestu", counting_scheme);
  builder.register_uri_scheme_protocol("ipc", noting_ipc);
  builder.plugin(std::move(*PluginBuilder("start-page-watch")
                                .setup([](const AppHandle& app, const PluginApi&) -> std::expected<void, std::string> {
                                  framework_scheme = app_scheme_handler(app, "kestu://localhost");
                                  return {};
                                })
                                // The start page stays on screen: the chat page is noted, not loaded.
                                .on_navigation([](const Webview&, const std::string& url) {
                                  navigations.add(url);
                                  return url.starts_with("kestu:");
                                })
                                .try_build()));
  e2e::run_after_ready(std::move(builder), std::move(ctx), scenario);
}
