#include "tovra/links.hpp"

#include <algorithm>
#include <atomic>
#include <memory>
#include <string_view>

#include <fmt/format.h>

#include "kestu/manager/app_handle.hpp"
#include "kestu/manager/app_manager.hpp"
#include "kestu/manager/webview.hpp"
#include "kestu/manager/window_builder.hpp"
#include "kestu/plugins/opener/plugin.hpp"
#include "kestu/runtime/webview/user_gestures.hpp"
#include "tovra/service_host.hpp"
#include "kestu/util/log.hpp"
#include "kestu/util/task/workers.hpp"
#include "kestu/util/url.hpp"

namespace tovra {

namespace {

using kestu::runtime::NavigationRequest;

bool handed_scheme(const std::string& url) {
  auto parsed = kestu::util::Url::parse(url);
  if (!parsed) return false;
  const std::string& scheme = parsed->scheme();
  return scheme == "http" || scheme == "https" || scheme == "mailto" || scheme == "tel";
}

// The desktop's browser gets the link through the opener's launch, within its global URL
// scope; it runs on a worker because starting the handler waits for its exec.
void hand_to_browser(const kestu::AppHandle& app, const std::string& url) {
  if (!handed_scheme(url)) {
    kestu::util::log_warn(fmt::format("a link to {} was neither opened in the client nor handed on", url));
    return;
  }
  (void)kestu::util::workers().spawn([app, url] {
    if (auto r = kestu::opener::open_url_in_global_scope(app, url); !r)
      kestu::util::log_warn(fmt::format("could not hand {} to the desktop: {}", url, r.error().message()));
  });
}

void refuse_without_gesture(const kestu::Webview& webview, std::string_view what, const std::string& url) {
  kestu::util::log_warn(
      fmt::format("web view {} asked for {} to {} without a click or key press; nothing opens", webview.label(), what, url));
}

// A press on the view vouches for one request only, whichever way it leaves: a navigation
// WebKit vouched for spends it too, so a script cannot follow a click with a call of its own.
bool take_press(const kestu::Webview& webview) {
  return kestu::runtime::take_user_gesture(webview.dispatcher().webview_id());
}

std::string window_label(std::atomic<unsigned>& windows) { return fmt::format("popup-{}", windows.fetch_add(1) + 1); }

// A window of the client's own for a link of the service's: it is built in the chat's web
// context (the same data directory), so it has the chat's session.
void open_in_app_window(const kestu::AppHandle& app, std::atomic<unsigned>& windows, const std::string& url) {
  const std::string label = window_label(windows);
  kestu::WindowConfig config;
  config.label = label;
  config.title = "Tovra";
  config.url = kestu::WebviewUrl::external(url);
  // A link that answers with a download goes to the client's downloads, as every download of
  // the context does; the download code closes the window, which never shows a page, once the
  // download has its file.
  kestu::WebviewBuilder webview(label, config);
  if (auto made = kestu::WindowBuilder(app, label).title("Tovra").with_webview(std::move(webview)); !made)
    kestu::util::log_error(fmt::format("the window for {} could not be made: {}", url, made.error().message()));
}

// The pop-up WebKit asked for, related to its opener. One opened empty is decided on its first
// real navigation: the click that opened it vouches for that one, even when a fetch came
// between (WebKit's own gesture is gone by then).
kestu::NewWindowResponse open_popup(const kestu::AppHandle& app, const kestu::Webview& opener,
                                    std::atomic<unsigned>& windows, const std::shared_ptr<const LinkRules>& rules,
                                    const std::string& url, bool empty) {
  const std::string label = window_label(windows);
  kestu::WindowConfig config;
  config.label = label;
  config.title = "Tovra";
  config.url = kestu::WebviewUrl::external("about:blank");
  kestu::WebviewBuilder webview(label, config);
  webview.related_to(opener);
  if (empty) {
    auto decided = std::make_shared<bool>(false);
    webview.on_navigation([app, rules, label, decided](const std::string& target) {
      // WebKit's own load of the empty document is not the page's navigation yet.
      if (*decided || target == "about:blank") return true;
      *decided = true;
      if (popup_route(*rules, target) == LinkRoute::Here) return true;
      hand_to_browser(app, target);
      if (auto window = app.get_window(label)) (void)window->dispatcher().close();
      return false;
    });
  }
  auto made = kestu::WindowBuilder(app, label).title("Tovra").with_webview(std::move(webview));
  if (!made) {
    kestu::util::log_error(fmt::format("the pop-up window for {} could not be made: {}", url, made.error().message()));
    return kestu::NewWindowResponse::deny();
  }
  return kestu::NewWindowResponse::create(made->first);
}

std::vector<std::string> split_origins(std::string_view text) {
  std::vector<std::string> out;
  while (!text.empty()) {
    const auto comma = text.find(',');
    std::string_view item = text.substr(0, comma);
    while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
    while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
    if (!item.empty()) out.emplace_back(item);
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return out;
}

}  // namespace

LinkRules link_rules() {
  LinkRules rules;
  rules.service_origin = std::string("https://").append(service_host());
  rules.sign_in_origins = split_origins(TOVRA_SIGN_IN_ORIGINS);
  return rules;
}

kestu::LinkPolicy link_policy(LinkRules link_rules) {
  auto shared = std::make_shared<const LinkRules>(std::move(link_rules));
  auto windows = std::make_shared<std::atomic<unsigned>>(0);
  kestu::LinkPolicy policy;

  policy.navigation = [shared, windows](const kestu::AppHandle& app, const kestu::Webview& webview,
                                        const NavigationRequest& request) {
    switch (navigation_route(*shared, request)) {
      case LinkRoute::Here: return true;
      case LinkRoute::Nowhere: refuse_without_gesture(webview, "a link", request.url); return false;
      case LinkRoute::InAppWindow:
        (void)take_press(webview);
        open_in_app_window(app, *windows, request.url);
        return false;
      default:
        (void)take_press(webview);
        hand_to_browser(app, request.url);
        return false;
    }
  };

  policy.new_window = [shared, windows](const kestu::AppHandle& app, const kestu::Webview& opener,
                                        const NavigationRequest& request) {
    const LinkRoute route = new_window_route(*shared, request);
    if (route == LinkRoute::Nowhere) {
      refuse_without_gesture(opener, "a new window", request.url);
      return kestu::NewWindowResponse::deny();
    }
    (void)take_press(opener);
    if (route == LinkRoute::Browser) {
      hand_to_browser(app, request.url);
      return kestu::NewWindowResponse::deny();
    }
    return open_popup(app, opener, *windows, shared, request.url, route == LinkRoute::EmptyPopup);
  };

  // Only windows that a page opened may be closed by a page; the configured ones stay.
  policy.page_close = [](const kestu::AppHandle& app, const kestu::Webview& webview) {
    const auto& configured = app.manager().config().app.windows;
    return std::none_of(configured.begin(), configured.end(),
                        [&](const kestu::WindowConfig& w) { return w.label == webview.window_label(); });
  };

  // The service's page may not call the opener itself; its user's click still reaches the
  // browser, or an in-app window for the service's own links. The link-click script's call
  // is a script's like any other, so only a press seen on the view tells a click from a loop.
  policy.refused_open_url = [shared, windows](const kestu::AppHandle& app, const kestu::Webview& webview,
                                              const std::string& page_url, const std::string& url) {
    switch (refused_open_url_route(*shared, page_url, url, take_press(webview))) {
      case LinkRoute::InAppWindow: open_in_app_window(app, *windows, url); return;
      case LinkRoute::Browser: hand_to_browser(app, url); return;
      default: kestu::util::log_warn(fmt::format("a page at {} asked to open {} without a click; refused", page_url, url));
    }
  };
  return policy;
}

}  // namespace tovra
