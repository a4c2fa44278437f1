/*
 * Completes a pending web view before the runtime creates it. prepare_webview refuses a label in
 * use, resolves the URL, gathers scheme handlers and page scripts under the plugins mutex, makes
 * sure of the data directory, and then wraps or fills in the event handlers. The handlers
 * installed here capture the app handle and the label instead of a Webview, because none is
 * registered yet, and look it up when they run. A lookup that finds nothing therefore has its own
 * answer: a navigation or a close goes ahead, a new window is denied.
 */
#include "kestu/manager/webview_prepare.hpp"

#include <atomic>
#include <filesystem>

#include "kestu/manager/app_manager.hpp"
#include "kestu/manager/page_life.hpp"
#include "kestu/manager/app_scheme_handler.hpp"
#include "kestu/scripts/assembly.hpp"
#include "kestu/util/url.hpp"
#include "kestu/util/xdg.hpp"

namespace kestu {

Result<std::string> resolve_webview_url(const WebviewUrl& url) {
  std::string resolved;
  if (url.kind == WebviewUrl::Kind::App) {
    if (url.value == "index.html") {
      resolved = std::string(kAppBaseUrl);
    } else {
      auto base = util::Url::parse(kAppBaseUrl);
      // When the base does not parse, its error is carried into `joined`, so the one check below
      // covers both the parse and the join.
      auto joined = base ? base->join(url.value) : base;
      if (!joined) return fail(ErrorKind::InvalidUrl, joined.error().message);
      resolved = joined->to_string();
    }
  } else {
    resolved = url.value;
  }
  // Tested on the resolved text, so both branches above pass through it. Text that does not parse
  // is not refused here; it is returned as it stands.
  if (auto parsed = util::Url::parse(resolved); parsed && parsed->scheme() == "data")
    return fail(Error::other(std::string(kDataUrlRefused)));
  return resolved;
}

std::string webview_origin(std::string_view url) {
  auto parsed = util::Url::parse(url);
  return parsed ? parsed->origin() : "null";
}

runtime::WebviewAttributes webview_attributes_from_config(const WindowConfig& c) {
  runtime::WebviewAttributes a;
  a.user_agent = c.user_agent;
  a.data_directory = c.data_directory;
  a.drag_drop_handler_enabled = c.drag_drop_enabled;
  a.incognito = c.incognito;
  a.transparent = c.transparent;
  a.focus = c.focus;
  a.proxy_url = c.proxy_url;
  a.zoom_hotkeys_enabled = c.zoom_hotkeys_enabled;
  if (c.background_color)
    a.background_color = runtime::Color{c.background_color->r, c.background_color->g, c.background_color->b,
                                        c.background_color->a};
  a.use_https_scheme = c.use_https_scheme;
  a.javascript_disabled = c.javascript_disabled;
  // The enumerator crosses to the runtime as its number, so renumbering the configuration enum
  // would change what the runtime receives.
  if (c.background_throttling) a.background_throttling = static_cast<std::uint8_t>(*c.background_throttling);
  return a;
}

namespace {

// A configured directory is used as it is; otherwise the path is the data home plus the
// identifier, so /home/me/.local/share and "demo" give /home/me/.local/share/demo. Without a data
// home it succeeds and leaves the attribute unset.
Result<> ensure_data_directory(const AppManager& manager, runtime::WebviewAttributes& attrs) {
  if (!attrs.data_directory) {
    auto base = util::xdg::data_home();
    if (!base) return {};
    attrs.data_directory = (*base / manager.config().identifier).string();
  }
  std::error_code ec;
  // A directory that already exists is no error here, so several web views can share one.
  std::filesystem::create_directories(*attrs.data_directory, ec);
  if (ec) return fail(ErrorKind::Io, ec.message());
  return {};
}

// Walks the plugin store, so the caller holds plugins_mutex. The web view's own scripts are one
// input of the assembly and are then replaced by its result; running this twice on one pending web
// view would feed the assembled list in again.
Result<> add_page_scripts(const AppManager& manager, runtime::PendingWebview& pending, const std::string& window_label) {
  const bool global_api = manager.config().app.with_global_api;
  std::vector<InitializationScript> plugin_scripts;
  // The framework's global API first, then each plugin's members of it, in plugin-store order.
  std::vector<ScriptText> global_api_scripts;
  if (global_api) global_api_scripts = manager.context().global_api_scripts;
  for (const auto& plugin : manager.plugins.plugins()) {
    if (auto script = plugin->initialization_script_2()) plugin_scripts.push_back(std::move(*script));
    // Skips just the global API part; the plugin's initialization script above is collected either
    // way.
    if (!global_api) continue;
    if (auto script = plugin->global_api_script()) global_api_scripts.push_back(std::move(*script));
  }
  const auto& security = manager.config().app.security;
  scripts::WebviewScriptInputs inputs;
  inputs.invoke_initialization_script = manager.invoke_initialization_script;
  inputs.window_label = window_label;
  inputs.webview_label = pending.label;
  inputs.freeze_prototype = security.freeze_prototype;
  inputs.use_https_scheme = pending.attributes.use_https_scheme;
  inputs.plugin_scripts = plugin_scripts;
  inputs.global_api = global_api;
  inputs.global_api_scripts = global_api_scripts;
  inputs.webview_scripts = pending.attributes.initialization_scripts;
  inputs.zoom_hotkeys = pending.attributes.zoom_hotkeys_enabled;
  auto assembled = scripts::assemble_initialization_scripts(inputs);
  if (!assembled) return fail(Error::other(assembled.error()));
  pending.attributes.initialization_scripts = std::move(*assembled);
  return {};
}

}  // namespace

Result<> prepare_webview(const AppHandle& app, runtime::PendingWebview& pending, const std::string& window_label,
                         const WebviewUrl& url) {
  AppManager& manager = app.manager();
  // Refuses early, before scripts are assembled or a directory is made. WindowBuilder::create
  // holds the label afterwards for the rest of the creation.
  if (manager.webviews.contains(pending.label)) return fail(ErrorKind::WebviewLabelAlreadyExists, pending.label);

  auto resolved = resolve_webview_url(url);
  if (!resolved) return std::unexpected(resolved.error());
  // From here on a failure returns with `pending` partly filled in.
  pending.url = *resolved;
  const std::string origin = webview_origin(pending.url);

  {
    std::lock_guard lock(manager.plugins_mutex);
    // emplace keeps an entry that is already there, and so does try_emplace below. For one scheme
    // the web view's own handler wins, then the application's, then the built-in one.
    for (auto& [scheme, handler] : manager.uri_scheme_protocols.snapshot())
      pending.uri_scheme_protocols.emplace(scheme, std::move(handler));
    if (auto r = add_page_scripts(manager, pending, window_label); !r) return r;
  }
  pending.uri_scheme_protocols.try_emplace("kestu", app_scheme_handler(app, origin));
  if (auto ipc = manager.ipc_scheme_handler) pending.uri_scheme_protocols.try_emplace("ipc", ipc(app));
  if (manager.ipc_message_handler) pending.ipc_handler = manager.ipc_message_handler(app);

  if (auto r = ensure_data_directory(manager, pending.attributes); !r) return r;

  const std::string label = pending.label;
  // Moved out because the slot is about to be overwritten; the new handler calls the old one
  // first.
  auto own_navigation = std::move(pending.navigation_handler);
  // The first navigation starts while the web view is being created, before it is registered;
  // WebKit asks about it only later, so the decision remembers which navigation was first.
  auto first = std::make_shared<std::atomic<bool>>(true);
  const auto policy = manager.link_policy;
  // The web view's own handler is asked about each navigation, the first included. After it come
  // the link policy and then the plugins, and the first refusal ends the questions.
  pending.navigation_handler = [app, label, own_navigation, first, policy](const runtime::NavigationRequest& request) {
    const std::string& target = request.url;
    if (own_navigation && !own_navigation(request)) return false;
    auto webview = app.get_webview(label);
    // exchange returns the old value, so it is true once and false from then on. It stands before
    // the lookup test so that the first navigation uses the flag up even while the web view is
    // unregistered.
    if (first->exchange(false) || !webview) return true;
    if (policy && policy->navigation && !policy->navigation(app, *webview, request)) return false;
    std::lock_guard lock(app.manager().plugins_mutex);
    for (auto& plugin : app.manager().plugins.plugins())
      if (!plugin->on_navigation(*webview, target)) return false;
    return true;
  };

  // A handler the web view brought itself replaces the policy here, whereas for navigations both
  // are asked.
  if (policy && policy->new_window && !pending.new_window_handler) {
    pending.new_window_handler = [app, label, policy](const runtime::NavigationRequest& opened) {
      auto webview = app.get_webview(label);
      return webview ? policy->new_window(app, *webview, opened).for_runtime() : runtime::NewWindowResponse::deny();
    };
  }
  if (policy && policy->page_close && !pending.close_handler) {
    pending.close_handler = [app, label, policy] {
      auto webview = app.get_webview(label);
      return !webview || policy->page_close(app, *webview);
    };
  }

  auto own_page_load = std::move(pending.on_page_load_handler);
  pending.on_page_load_handler = [app, label, own_page_load](const std::string& page, runtime::PageLoadEvent event) {
    // A commit goes to page_committed and stops there: the application's hook, the plugins and the
    // web view's own handler see just the start and the finish.
    if (event == runtime::PageLoadEvent::Committed) {
      if (auto webview = app.get_webview(label)) page_committed(app.manager(), *webview);
      return;
    }
    if (auto webview = app.get_webview(label)) {
      const PageLoadPayload payload{page, event == runtime::PageLoadEvent::Started ? PageLoadPayload::Event::Started
                                                                                  : PageLoadPayload::Event::Finished};
      if (app.manager().on_page_load) (*app.manager().on_page_load)(*webview, payload);
      // The lock ends with this block, so the web view's own handler below runs without the mutex.
      // It also runs when no web view was found.
      std::lock_guard lock(app.manager().plugins_mutex);
      for (auto& plugin : app.manager().plugins.plugins()) plugin->on_page_load(*webview, payload);
    }
    if (own_page_load) own_page_load(page, event);
  };

  // The hook is tested now and used later, so one set after this point is not wired to this web
  // view.
  if (!pending.load_trouble_handler && app.manager().on_load_trouble) {
    pending.load_trouble_handler = [app, label](const runtime::LoadTrouble& trouble) {
      if (auto webview = app.get_webview(label)) (*app.manager().on_load_trouble)(*webview, trouble);
    };
  }
  return {};
}

}  // namespace kestu
