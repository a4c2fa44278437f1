/*
 * Creates a WebKitGTK web view for a pending request, wires it up and hands it to its window. A
 * web context is acquired from the runtime's store, the proxy is set on it, and the view is built
 * in it with its scripts. Two objects then describe the view: a WebviewState attached to the
 * native object, which the signal handlers read, and a WebviewWrapper kept by the window, which
 * gives the context back when it is destroyed. Until the wrapper exists, each failing path after
 * the acquire has to release the context itself.
 */
#include <fmt/format.h>

#include "kestu/desktop/pending_webview.hpp"
#include "kestu/runtime/desktop_runtime.hpp"
#include "kestu/runtime/log.hpp"
#include "kestu/runtime/webview/extension_calls.hpp"
#include "kestu/util/glib.hpp"
#include "kestu/runtime/webview/uri_scheme_glue.hpp"
#include "kestu/runtime/webview/web_context.hpp"
#include "kestu/runtime/webview/context_signals.hpp"
#include "kestu/runtime/webview/undecorated_resizing.hpp"
#include "kestu/runtime/webview/handlers.hpp"
#include "kestu/runtime/webview/place.hpp"
#include "kestu/runtime/webview/entry.hpp"
#include "kestu/runtime/window/signals.hpp"

namespace kestu::runtime {

namespace {

constexpr const char* kStateKey = "kestu-webview-state";

// Only the top frame gets window.ipc, and it cannot be replaced by the page.
constexpr const char* kIpcBridgeScript =
    "Object.defineProperty(window,'ipc',{value:Object.freeze({postMessage:function(s){"
    "window.webkit.messageHandlers.ipc.postMessage(s)}}),writable:false,configurable:false});";

void apply_settings(WebKitWebView* view, const WebviewAttributes& a) {
  WebKitSettings* s = webkit_web_view_get_settings(view);
  webkit_settings_set_enable_webgl(s, TRUE);
  webkit_settings_set_enable_webaudio(s, TRUE);
  webkit_settings_set_enable_back_forward_navigation_gestures(s, FALSE);
  webkit_settings_set_javascript_can_access_clipboard(s, a.clipboard);
  webkit_settings_set_enable_page_cache(s, TRUE);
  webkit_settings_set_enable_developer_extras(s, FALSE);
  webkit_settings_set_enable_javascript(s, !a.javascript_disabled);
  if (a.user_agent) webkit_settings_set_user_agent(s, a.user_agent->c_str());
}

// Transparency wins over a colour when both are set; with neither, WebKit's own background stays.
void apply_background(WebKitWebView* view, const WebviewAttributes& a) {
  if (a.transparent) {
    const GdkRGBA clear{0, 0, 0, 0};
    webkit_web_view_set_background_color(view, &clear);
  } else if (a.background_color) {
    const auto& c = *a.background_color;
    // GdkRGBA takes channels from 0 to 1, so 255 becomes 1.0 and 51 becomes 0.2.
    const GdkRGBA rgba{c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0};
    webkit_web_view_set_background_color(view, &rgba);
  }
}

// The proxy is set on the context's data manager, not on one view, so it holds for all views that
// share the context. Without a URL the context keeps the proxy it has, and a URL that does not
// parse returns the error before anything is changed.
Result<> apply_proxy(WebKitWebContext* context, const std::optional<std::string>& proxy_url) {
  if (!proxy_url) return {};
  auto proxy = parse_proxy_url(*proxy_url);
  if (!proxy) return std::unexpected(proxy.error());
  const std::string uri =
      fmt::format("{}://{}:{}", proxy->kind == ProxyConfig::Kind::Http ? "http" : "socks5", proxy->host, proxy->port);
  WebKitNetworkProxySettings* settings = webkit_network_proxy_settings_new(uri.c_str(), nullptr);
  webkit_website_data_manager_set_network_proxy_settings(webkit_web_context_get_website_data_manager(context),
                                                         WEBKIT_NETWORK_PROXY_MODE_CUSTOM, settings);
  // The data manager keeps its own copy, so this one is freed here.
  webkit_network_proxy_settings_free(settings);
  return {};
}

// Returns a new reference that the caller must adopt. The "ipc" handler has to be registered for
// the bridge script's postMessage to find it, and the bridge is added first so that initialization
// scripts in the top frame can already use window.ipc.
WebKitUserContentManager* content_manager(const WebviewAttributes& a) {
  WebKitUserContentManager* ucm = webkit_user_content_manager_new();
  webkit_user_content_manager_register_script_message_handler(ucm, "ipc");
  auto add = [ucm](const std::string& source, bool top_only) {
    WebKitUserScript* script = webkit_user_script_new(
        source.c_str(), top_only ? WEBKIT_USER_CONTENT_INJECT_TOP_FRAME : WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(ucm, script);
    webkit_user_script_unref(script);
  };
  add(kIpcBridgeScript, true);
  for (const auto& script : a.initialization_scripts) add(script.script.str(), script.for_main_frame_only);
  return ucm;
}

}  // namespace

WebviewState* webview_state(WebKitWebView* view) {
  return static_cast<WebviewState*>(g_object_get_data(G_OBJECT(view), kStateKey));
}

// The key must equal the one the context was acquired with; both are taken from the same
// attributes. The box holds a reference of its own, so a view that still has a parent is destroyed
// explicitly, or it would stay in the window after its entry is gone.
WebviewWrapper::~WebviewWrapper() {
  if (!inner) return;
  if (auto* state = webview_state(inner.get()); state && state->runtime)
    state->runtime->web_contexts().release({context_key, incognito}, label);
  // Dropping the entry destroys the web view.
  if (GtkWidget* widget = GTK_WIDGET(inner.get()); gtk_widget_get_parent(widget)) gtk_widget_destroy(widget);
}

Result<> create_content_webview(DesktopRuntime& runtime, WindowId id, WindowWrapper& window,
                                std::shared_ptr<PendingWebview> pending, WebviewId webview_id) {
  if (!runtime.webview_runtime_installed()) return fail(ErrorKind::WebviewRuntimeNotInstalled);
  WebviewAttributes& a = pending->attributes;
  const WebContextStore::Key key{a.data_directory, a.incognito};

  // The context's own setup is done once, when it is created, while custom schemes are checked for
  // each view: insert reports true only for a scheme new to the set. If the set holds "app" and
  // this view brings "app" and "media", only "media" is registered, as WebKit refuses a scheme
  // registered twice.
  auto acquired = runtime.web_contexts().acquire(
      key, pending->label, [&](WebKitWebContext* context, std::set<std::string>& registered, bool created, bool automation) {
        if (created) connect_context_signals(runtime, context, automation);
        if (created) tell_extensions_of_context(runtime, context);
        for (const auto& [scheme, handler] : pending->uri_scheme_protocols)
          if (registered.insert(scheme).second) register_custom_scheme(runtime, context, scheme);
      });
  if (auto r = apply_proxy(acquired.context, a.proxy_url); !r) {
    runtime.web_contexts().release(key, pending->label);
    return r;
  }

  // A relative that can no longer be found is an error too; the view is not created unrelated
  // instead.
  WebKitWebView* related = nullptr;
  if (pending->related_view) {
    if (auto found = runtime.locate_webview(*pending->related_view); found.webview) related = found.webview->inner.get();
    // A related view lives in its relative's web process, so it must also share its context.
    if (!related || webkit_web_view_get_context(related) != acquired.context) {
      runtime.web_contexts().release(key, pending->label);
      return fail(ErrorKind::CreateWebview,
                  "a web view created for a new-window request must share the web context of the web view that asked");
    }
  }

  const auto ucm = util::GObjectPtr<WebKitUserContentManager>::adopt(content_manager(a));
  const auto policies = util::GObjectPtr<WebKitWebsitePolicies>::adopt(
      webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr));
  // A related view takes its context from its relative.
  auto* widget = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, related ? "related-view" : "web-context",
                                         related ? static_cast<gpointer>(related) : static_cast<gpointer>(acquired.context),
                                         "user-content-manager", ucm.get(), "website-policies", policies.get(),
                                         "is-controlled-by-automation", acquired.automation ? TRUE : FALSE, nullptr));
  if (!widget) {
    runtime.web_contexts().release(key, pending->label);
    return fail(ErrorKind::CreateWebview, "WebKit could not create the web view");
  }
  auto* view = WEBKIT_WEB_VIEW(widget);

  auto* state = new WebviewState;
  state->runtime = &runtime;
  state->view = view;
  state->window_id = id;
  state->webview_id = webview_id;
  state->label = pending->label;
  state->page_counter = pending->page_counter;
  // The handlers are moved out of the pending request, so the scheme names had to be read for
  // registration before this.
  state->schemes = std::move(pending->uri_scheme_protocols);
  state->ipc_handler = std::move(pending->ipc_handler);
  state->navigation_handler = std::move(pending->navigation_handler);
  state->new_window_handler = std::move(pending->new_window_handler);
  state->title_handler = std::move(pending->document_title_changed_handler);
  state->close_handler = std::move(pending->close_handler);
  state->page_load_handler = std::move(pending->on_page_load_handler);
  state->load_trouble_handler = std::move(pending->load_trouble_handler);
  state->download_handler = std::move(pending->download_handler);
  state->related_view = pending->related_view;
  state->drag_drop = a.drag_drop_handler_enabled;
  // From here the view owns the state and deletes it when it goes. It is attached before the
  // handlers are connected, because extensions told of the view there may look the state up
  // through webview_state.
  g_object_set_data_full(G_OBJECT(view), kStateKey, state, [](gpointer p) { delete static_cast<WebviewState*>(p); });

  apply_settings(view, a);
  apply_background(view, a);
  connect_webview_handlers(view, *state);

  auto wrapper = std::make_shared<WebviewWrapper>();
  wrapper->label = pending->label;
  wrapper->id = webview_id;
  // A new widget has a floating reference; sinking it before packing makes the wrapper an owner
  // alongside the box.
  wrapper->inner = util::GObjectPtr<WebKitWebView>::sink(view);
  wrapper->context_key = a.data_directory;
  wrapper->incognito = a.incognito;

  // Without bounds the box sizes the view through expand and fill, and auto_resize has no effect.
  gtk_box_pack_start(GTK_BOX(window.vbox.get()), widget, TRUE, TRUE, 0);
  if (a.bounds) place_webview(window, *wrapper, *a.bounds);
  if (a.bounds && a.auto_resize) set_auto_resize(window, *wrapper, true);
  connect_edge_resize(widget);
  gtk_widget_show(widget);
  if (a.focus) gtk_widget_grab_focus(widget);

  // "about:blank" means an empty web view: nothing is loaded. A related view gets the page
  // that asked for it from WebKit itself.
  if (pending->url != "about:blank" && !related) webkit_web_view_load_uri(view, pending->url.c_str());
  window.webviews.push_back(std::move(wrapper));
  return {};
}

}  // namespace kestu::runtime
