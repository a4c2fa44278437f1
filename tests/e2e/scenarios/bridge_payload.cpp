// The page side of the bridge on a local page: how invoke encodes its payload (seen at an `ipc`
// handler of the host's own), the page channel's ordering and end, and the app scheme's answer
// for an asset that does not exist. Only what the page sends is checked here: no command is
// carried out by this host. The zoom keys, which need the real zoom command, are checked with
// it in the web-view command scenario.
#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <charconv>

#include <nlohmann/json.hpp>

#include "kestu/manager/app_manager.hpp"
#include "kestu/plugins/global_api.hpp"
#include "e2e_assets_bridge_pages.hpp"
#include "harness/scenario.hpp"

using namespace kestu;

namespace {

// One recorded call. The path is kept both decoded, for lookup by command name, and as it
// travelled, so that the encoding itself can be checked. The content type repeats one of the
// headers for convenience.
struct Seen {
  std::string command;
  std::string raw_path;
  std::string content_type;
  std::vector<std::uint8_t> body;
  HttpHeaders headers;
};

// Guards `seen`, which the scheme handler fills while the scenario reads it from a thread of its
// own. Entries are only ever appended, so once a wait has found a call it stays there.
std::mutex seen_mutex;
std::vector<Seen> seen;

// Compares names without regard to case and returns the first match. A missing header gives an
// empty string, the same as one sent empty. The unsigned char parameters matter: std::tolower is
// undefined for negative values.
std::string header(const HttpHeaders& headers, std::string_view name) {
  for (const auto& [key, value] : headers)
    if (std::ranges::equal(key, name, [](unsigned char a, unsigned char b) { return std::tolower(a) == std::tolower(b); })) return value;
  return {};
}

// Turns "plugin%3Aevent%7Clisten" into "plugin:event|listen". An escape counts only when both
// characters after the percent sign are hex digits, so "%4g" or a trailing "%4" is copied through
// unchanged.
std::string percent_decoded(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    unsigned value = 0;
    if (text[i] == '%' && i + 2 < text.size() &&
        std::from_chars(text.data() + i + 1, text.data() + i + 3, value, 16).ptr == text.data() + i + 3) {
      out += static_cast<char>(value);
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

HttpResponse ok_response(std::string_view origin) {
  HttpResponse response;
  // The page's origin is not that of the ipc scheme, so without the allow header the page could
  // not read the answer, and without the expose header its scripts would not see Kestu-Response.
  response.headers = {{"Access-Control-Allow-Origin", std::string(origin)},
                      {"Access-Control-Expose-Headers", "Kestu-Response"},
                      {"Kestu-Response", "ok"},
                      {"Content-Type", "application/json"}};
  response.body = {'n', 'u', 'l', 'l'};
  return response;
}

// Every page-side call lands here and is only recorded: nothing runs. Each gets a bare ok,
// which the payload checks never look at.
void recording_ipc(const std::string&, HttpRequest request, UriSchemeResponder responder) {
  // The custom headers on a cross-origin call make the web view ask permission first. If this were
  // refused, the real request would never be sent. It returns before recording, so `seen` holds
  // calls and no preflights.
  if (request.method == "OPTIONS") {
    HttpResponse preflight;
    preflight.headers = {{"Access-Control-Allow-Origin", "*"},
                         {"Access-Control-Allow-Headers", "*"},
                         {"Access-Control-Allow-Methods", "*"}};
    return responder.respond(std::move(preflight));
  }
  const auto slash = request.uri.find('/', request.uri.find("://") + 3);
  const std::string raw_path = slash == std::string::npos ? "" : request.uri.substr(slash + 1);
  // Body and headers are copied, not moved, because the Origin header is read from the request
  // further down.
  Seen entry{percent_decoded(raw_path), raw_path, header(request.headers, "Content-Type"), request.body,
             request.headers};
  {
    std::lock_guard lock(seen_mutex);
    seen.push_back(std::move(entry));
  }
  const std::string origin = header(request.headers, "Origin").empty() ? "*" : header(request.headers, "Origin");
  responder.respond(ok_response(origin));
}

// Hands out copies in order of arrival, so callers can examine them without holding the lock.
std::vector<Seen> seen_for(std::string_view command) {
  std::lock_guard lock(seen_mutex);
  std::vector<Seen> out;
  for (const auto& s : seen)
    if (s.command == command) out.push_back(s);
  return out;
}

// The empty test is needed because all_of holds for an empty string, which is what `header` gives
// for a missing header.
bool is_number(const std::string& text) {
  return !text.empty() && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

void payload_encoding(const Webview& main, const std::string& invoke_key) {
  (void)e2e::eval(main, R"(
    const I = window.__KESTU_INTERNALS__;
    I.invoke('payload_top', new Uint8Array([1, 2, 255]));
    I.invoke('plugin:event|listen', { event: 'x' }, { headers: { 'X-Page': 'yes' } });
    I.invoke('payload_nested', { data: new Uint8Array([1, 2, 255]), map: new Map([['k', 1]]),
                                 buffer: new Uint8Array([7]).buffer });
    1)");
  // The script starts the calls without awaiting them, so eval can return before any has arrived.
  // The wait also makes the front() calls below valid.
  e2e::wait_until([] { return !seen_for("payload_top").empty() && !seen_for("payload_nested").empty() &&
                              !seen_for("plugin:event|listen").empty(); },
                  "the three calls at the ipc handler");
  const Seen listen = seen_for("plugin:event|listen").front();
  e2e::check(listen.raw_path == "plugin%3Aevent%7Clisten", "the command name travelled as " + listen.raw_path);
  e2e::check(is_number(header(listen.headers, "Kestu-Callback")) && is_number(header(listen.headers, "Kestu-Error")) &&
                 header(listen.headers, "Kestu-Callback") != header(listen.headers, "Kestu-Error") &&
                 header(listen.headers, "Kestu-Invoke-Key") == invoke_key && header(listen.headers, "X-Page") == "yes",
             fmt::format("call headers: callback {}, error {}, key matches {}, page header {}",
                         header(listen.headers, "Kestu-Callback"), header(listen.headers, "Kestu-Error"),
                         header(listen.headers, "Kestu-Invoke-Key") == invoke_key, header(listen.headers, "X-Page")));
  const Seen top = seen_for("payload_top").front();
  // The byte 255 can't occur in UTF-8 text, so an exact match shows that the bytes travelled raw
  // and not as text or a JSON array.
  e2e::check(top.content_type == "application/octet-stream" && top.body == std::vector<std::uint8_t>{1, 2, 255},
             fmt::format("a top-level Uint8Array arrived as {} with {} bytes", top.content_type, top.body.size()));
  const Seen nested = seen_for("payload_nested").front();
  // Parsing without exceptions turns a malformed body into a discarded value, which equals
  // nothing. The check below then fails and prints the body instead of the scenario ending in a
  // throw.
  const auto body = nlohmann::json::parse(nested.body.begin(), nested.body.end(), nullptr, false);
  e2e::check(nested.content_type == "application/json" &&
                 body == nlohmann::json::parse(R"({"data": [1, 2, 255], "map": {"k": 1}, "buffer": [7]})"),
             fmt::format("a nested Uint8Array arrived as {}: {}", nested.content_type,
                         std::string(nested.body.begin(), nested.body.end())));
}

void page_channel(const Webview& main) {
  // Feeds the channel out of order. Index 1 and the end at index 2 arrive first and must be held,
  // so `afterEnd` is 0. Index 0 then releases "zero", "one" and the end in turn, which unregisters
  // the callback. The second index 2 therefore finds no callback and must add exactly one entry to
  // window.__warnings.
  const auto result = e2e::eval_json(main, R"((function () {
    const I = window.__KESTU_INTERNALS__;
    const got = [];
    const channel = new window.__KESTU__.core.Channel((m) => got.push([m, I.callbacks.has(channel.id)]));
    const registered = I.callbacks.has(channel.id);
    I.runCallback(channel.id, { index: 1, message: 'one' });
    I.runCallback(channel.id, { index: 2, end: true });
    const afterEnd = got.length;
    I.runCallback(channel.id, { index: 0, message: 'zero' });
    const warningsBefore = window.__warnings.length;
    I.runCallback(channel.id, { index: 2, message: 'late' });
    return { registered, afterEnd, got, gone: !I.callbacks.has(channel.id),
             lateWarned: window.__warnings.length === warningsBefore + 1,
             wire: JSON.stringify({ c: channel }) === JSON.stringify({ c: '__CHANNEL__:' + channel.id }) };
  })())");
  e2e::check(result["registered"] == true && result["afterEnd"] == 0, "channel before its first message: " + result.dump());
  // Both messages are handed over while the callback is still registered; it goes after "one".
  e2e::check(result["got"] == nlohmann::json::parse(R"([["zero", true], ["one", true]])"),
             "the channel handed over " + result["got"].dump());
  e2e::check(result["gone"] == true, "the channel did not unregister after its end");
  e2e::check(result["lateWarned"] == true, "a late message did not give one unknown-callback warning");
  e2e::check(result["wire"] == true, "a channel does not serialise as __CHANNEL__:<id>");
}

void missing_asset(const Webview& main) {
  // This store has no index.html, so the last fallback fails too.
  (void)e2e::eval(main, R"(
    window.__missing = null;
    fetch('kestu://localhost/nope.png').then(async (r) => { window.__missing = [r.status, r.headers.get('content-type'), await r.text()]; },
                                            (e) => { window.__missing = String(e); });
    1)");
  // The fetch settles after eval has returned, so its outcome is left in a global that starts as
  // null. A rejected fetch stores its error text there too, which ends the wait and shows up in
  // the failure message below.
  e2e::wait_for_js(main, "window.__missing !== null", "the answer for a missing asset");
  const auto missing = e2e::eval_json(main, "window.__missing");
  e2e::check(missing == nlohmann::json::parse(R"([500, "text/plain", "asset not found: nope.png"])"),
             "a missing asset answered " + missing.dump());
}

void scenario(const AppHandle& app) {
  auto main = app.get_webview("main");
  e2e::check(main.has_value(), "the main web view is registered");
  e2e::wait_for_js(*main, "window.__pageReady === true", "the local page loaded");
  // eval returns JSON text, so the expected string carries its own quotes.
  e2e::check(e2e::eval(*main, "location.href") == "\"kestu://localhost/payload.html\"", "not on the local page");

  // The key comes from the running application's manager, as this host's builder was not made by
  // ipc_builder, which would have handed it over.
  payload_encoding(*main, app.manager().invoke_key);
  page_channel(*main);
  missing_asset(*main);
}

}  // namespace

int main() {
  // Started before anything else, so that a hang during set-up also counts as a failure.
  e2e::start_watchdog();
  WindowConfig main;
  main.url = WebviewUrl::app("payload.html");
  auto ctx = e2e::test_context({main});
  // The deleter does nothing because the asset store is not owned here: bridge_pages() hands out a
  // reference, and the shared pointer only fits it to the type the context takes.
  ctx.assets = std::shared_ptr<const EmbeddedAssets>(&e2e_assets::bridge_pages(), [](const EmbeddedAssets*) {});
  e2e::with_global_api(ctx);

  auto builder = e2e::test_builder();
  builder.register_uri_scheme_protocol("ipc", recording_ipc);
  e2e::run_after_ready(std::move(builder), std::move(ctx), scenario);
}
