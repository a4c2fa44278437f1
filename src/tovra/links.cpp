#include "tovra/links.hpp"

#include <algorithm>
#include <atomic>
#include <string_view>
#include <memory>

#include <fmt/format.h>

#include "core/app/app_handle.hpp"
#include "core/app/app_manager.hpp"
#include "core/manager/webview.hpp"
#include "core/manager/window_builder.hpp"
#include "core/opener/plugin.hpp"
#include "tovra/service_host.hpp"
#include "util/log.hpp"
#include "util/task/runtime.hpp"
#include "util/url.hpp"


namespace tovra {

namespace {

using kestu::runtime::NavigationRequest;

std::string origin_of(const std::string& url) {
  auto parsed = kestu::util::Url::parse(url);
  return parsed ? parsed->origin() : "null";
}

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
  (void)kestu::util::task_runtime().spawn([app, url] {
    if (auto r = kestu::opener::open_url_in_global_scope(app, url); !r)
      kestu::util::log_warn(fmt::format("could not hand {} to the desktop: {}", url, r.error().message()));
  });
}

bool in_app(const LinkRules& rules, const std::string& url) {
  const std::string origin = origin_of(url);
  return origin == rules.service_origin || origin == rules.app_origin ||
         std::find(rules.sign_in_origins.begin(), rules.sign_in_origins.end(), origin) != rules.sign_in_origins.end();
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
  auto shared = std::make_shared<LinkRules>(std::move(link_rules));
  kestu::LinkPolicy policy;

  // Only a user's click on a link leaves; redirects, form posts and script navigations stay
  // in the view, so a sign-in that passes through another site keeps working.
  policy.navigation = [shared](const kestu::AppHandle& app, const kestu::Webview&, const NavigationRequest& request) {
    if (request.kind != NavigationRequest::Kind::LinkClicked || request.redirect) return true;
    // A middle click, or Ctrl or Shift held, asks for another window: never this view.
    const bool elsewhere = request.mouse_button == 2 || request.ctrl || request.shift;
    if (!elsewhere && in_app(*shared, request.url)) return true;
    hand_to_browser(app, request.url);
    return false;
  };

  auto popups = std::make_shared<std::atomic<unsigned>>(0);
  policy.new_window = [shared, popups](const kestu::AppHandle& app, const kestu::Webview& opener,
                                       const std::string& url) {
    // The app's own scheme opens no pop-up: its pages are the client's, not a sign-in's.
    if (!in_app(*shared, url) || origin_of(url) == shared->app_origin) {
      hand_to_browser(app, url);
      return kestu::NewWindowResponse::deny();
    }
    const std::string label = fmt::format("popup-{}", popups->fetch_add(1) + 1);
    kestu::WindowConfig config;
    config.label = label;
    config.title = "Tovra";
    config.url = kestu::WebviewUrl::external("about:blank");
    auto made = kestu::WindowBuilder(app, label)
                    .title("Tovra")
                    .with_webview(kestu::WebviewBuilder(label, config).related_to(opener));
    if (!made) {
      kestu::util::log_error(fmt::format("the pop-up window for {} could not be made: {}", url, made.error().message()));
      return kestu::NewWindowResponse::deny();
    }
    return kestu::NewWindowResponse::create(made->first);
  };

  // Only windows that a page opened may be closed by a page; the configured ones stay.
  policy.page_close = [](const kestu::AppHandle& app, const kestu::Webview& webview) {
    const auto& windows = app.manager().config().app.windows;
    return std::none_of(windows.begin(), windows.end(),
                        [&](const kestu::WindowConfig& w) { return w.label == webview.window_label(); });
  };

  // The service's page may not call the opener itself; its user's click still reaches the
  // browser. Other remote pages get nothing.
  policy.refused_open_url = [shared](const kestu::AppHandle& app, const kestu::Webview&, const std::string& page_url,
                                     const std::string& url) {
    if (origin_of(page_url) != shared->service_origin) {
      kestu::util::log_warn(fmt::format("a page at {} asked to open {}; refused", page_url, url));
      return;
    }
    hand_to_browser(app, url);
  };
  return policy;
}

}  // namespace tovra
