// The same work as bench_bare, through the framework: pages served from a custom scheme of
// the application, calls through the real bridge and dispatch, events through the bus.
//
//   bench_kestu <pages-dir> <page> [query]
//
// The page runs the work and calls `done` with its results, printed as "RESULT <json>".
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "bench_payloads.hpp"
#include "kestu/acl/authority.hpp"
#include "kestu/manager/app_manager.hpp"
#include "kestu/app/builder.hpp"
#include "kestu/config/context.hpp"
#include "kestu/channel/channel.hpp"
#include "kestu/dispatch/command.hpp"
#include "kestu/manager/window_builder.hpp"
#include "kestu/plugins/global_api.hpp"
#include "kestu/runtime/factory.hpp"
#include "tovra/commands.hpp"

using namespace kestu;
using Json = nlohmann::json;

namespace {

[[noreturn]] void die(const std::string& why) {
  std::fprintf(stderr, "bench_kestu: %s\n", why.c_str());
  std::_Exit(1);
}

UriSchemeHandler page_scheme(std::string dir) {
  return [dir](const std::string&, HttpRequest request, UriSchemeResponder responder) {
    HttpResponse response;
    const auto path_start = request.uri.find('/', request.uri.find("://") + 3);
    std::string path = path_start == std::string::npos ? "/" : request.uri.substr(path_start);
    path = path.substr(0, path.find_first_of("?#"));
    std::ifstream file(dir + path, std::ios::binary);
    if (!file) {
      response.status = 404;
      return responder.respond(std::move(response));
    }
    response.body.assign(std::istreambuf_iterator<char>(file), {});
    response.headers.emplace_back("Content-Type", path.ends_with(".js") ? "application/javascript" : "text/html");
    responder.respond(std::move(response));
  };
}

// A second window with a web view of its own on a blank page of the benchmarks.
Result<Window> open_window(const AppHandle& app, const std::string& label) {
  WindowConfig config;
  config.label = label;
  config.url = WebviewUrl::custom_protocol("bench://localhost/blank.html");
  auto made = WindowBuilder(app, label).with_webview(WebviewBuilder(label, config));
  if (!made) return std::unexpected(made.error());
  return std::move(made->first);
}

InvokeHandler handler() {
  CommandSet extra;
  extra.add(command("bytes").sync([] { return ipc::Bytes(bench::bytes_payload()); }));
  extra.add(command("json").sync([] { return bench::json_payload(); }));
  // The size sweep and the memory readings.
  extra.add(command("bytes_n").arg<int>("size").sync(
      [](int size) { return ipc::Bytes(bench::bytes_of_size(static_cast<std::size_t>(size))); }));
  extra.add(command("json_n").arg<int>("size").sync(
      [](int size) { return bench::json_of_size(static_cast<std::size_t>(size)); }));
  extra.add(command("rss").sync([] { return bench::resident_kib(); }));
  // The edges of a region whose instructions bench/instructions counts.
  extra.add(command("mark").arg<std::string>("label").sync([](const std::string& label) {
    bench::count_mark(label);
    return true;
  }));
  // `total` bytes to the page's channel as messages of `chunk` bytes, byte i of the stream
  // being i % 251; from a task, as a command producing a stream would.
  extra.add(command("stream").channel("channel").arg<int>("total").arg<int>("chunk").async(
      [](Channel channel, int total, int chunk) -> Result<int> {
        const auto& all = bench::bytes_payload();
        int sent = 0;
        for (int at = 0; at < total; at += chunk) {
          const auto from = static_cast<std::size_t>(at % 251);
          ipc::Bytes message(all.begin() + static_cast<std::ptrdiff_t>(from),
                             all.begin() + static_cast<std::ptrdiff_t>(from + static_cast<std::size_t>(chunk)));
          if (auto r = channel.send(ipc::InvokeResponseBody::raw(std::move(message))); !r) {
            return std::unexpected(r.error());
          }
          ++sent;
        }
        return sent;
      }));
  // Windows beside the main one: `count` kept open, or `count` opened and destroyed in turn.
  extra.add(command("windows").arg<int>("count").async([](const InvokeMessage& m, int count) -> Result<int> {
    for (int i = 0; i < count; ++i) {
      if (auto w = open_window(m.app, fmt::format("extra-{}", i)); !w) return std::unexpected(w.error());
    }
    return count;
  }));
  extra.add(command("cycle").arg<int>("from").arg<int>("count").async(
      [](const InvokeMessage& m, int from, int count) -> Result<int> {
        for (int i = from; i < from + count; ++i) {
          auto w = open_window(m.app, fmt::format("cycle-{}", i));
          if (!w) return std::unexpected(w.error());
          if (auto r = w->destroy(); !r) return std::unexpected(r.error());
        }
        return count;
      }));
  // Emitted from a task so that the main thread is free to deliver while the loop runs.
  extra.add(command("emit_events").arg<int>("count").async([](const InvokeMessage& m, int count) -> Result<int> {
    for (int i = 0; i < count; ++i) {
      if (auto r = m.app.manager().listeners.emit("bench-event", Json(i)); !r) return std::unexpected(r.error());
    }
    return count;
  }));
  // How far a long run (bench/soak) has come.
  extra.add(command("progress").arg<Json>("state").sync([](Json state) {
    std::printf("PROGRESS %s\n", state.dump().c_str());
    std::fflush(stdout);
  }));
  extra.add(command("done").arg<Json>("results").async([](const InvokeMessage& m, Json results) {
    std::printf("RESULT %s\n", results.dump().c_str());
    std::fflush(stdout);
    // The program ends with its last window.
    for (int i = 0; auto window = m.app.get_window(fmt::format("extra-{}", i)); ++i) (void)window->destroy();
    if (auto window = m.app.get_window("main")) (void)window->destroy();
  }));
  return [extra = std::make_shared<CommandSet>(std::move(extra))](Invoke& invoke) {
    return tovra::handle_command(invoke) || extra->handle(invoke);
  };
}

// Application commands from a local page pass unchecked; the page's event listener is a
// plugin command and needs its grant.
std::shared_ptr<RuntimeAuthority> access_table() {
  ResolvedTable table;
  for (const char* cmd : {"plugin:event|listen", "plugin:event|unlisten"}) {
    auto entry = ResolvedCommand::make(ExecutionContext::local(), {"main"}, {});
    if (!entry) die(entry.error().message());
    table.allowed_commands[cmd].push_back(std::move(*entry));
  }
  return std::make_shared<RuntimeAuthority>(std::map<std::string, acl::Manifest>{}, std::move(table));
}

Context bench_context(const std::string& url) {
  Context ctx;
  ctx.config.product_name = "Kestu Bench";
  ctx.config.version = "0.1.0";
  ctx.config.identifier = "com.kestu.bench";
  WindowConfig main;
  main.url = WebviewUrl::custom_protocol(url);
  ctx.config.app.windows = {main};
  ctx.config.app.with_global_api = true;
  ctx.global_api_scripts = kestu::plugins::global_api_scripts();
  ctx.runtime_authority = access_table();
  auto package = make_package_info("Kestu Bench", "0.1.0", "bench", "A benchmark host", "kestu-bench");
  if (!package) die("package info");
  ctx.package_info = std::move(*package);
  return ctx;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) die("usage: bench_kestu <pages-dir> <page> [query]");
  std::string url = fmt::format("bench://localhost/{}", argv[2]);
  if (argc > 3) url += fmt::format("?{}", argv[3]);

  auto builder = Builder::make_default();
  builder.runtime(runtime::desktop_runtime());
  builder.register_uri_scheme_protocol("bench", page_scheme(argv[1]));
  builder.invoke_handler(handler());
  if (auto r = std::move(builder).run(bench_context(url)); !r) die(r.error().message());
}
