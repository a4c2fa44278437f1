// Web-view requests, executed on the main thread.
#include <fmt/format.h>
#include <libsoup/soup.h>

#include "kestu/desktop/script_batch.hpp"
#include "kestu/runtime/desktop_runtime.hpp"
#include "kestu/runtime/log.hpp"
#include "kestu/util/glib.hpp"
#include "kestu/runtime/pending_replies.hpp"
#include "kestu/runtime/webview/place.hpp"
#include "kestu/runtime/webview/entry.hpp"
#include "kestu/util/overloaded.hpp"
#include "kestu/util/task/boundary.hpp"

namespace kestu::runtime {

namespace {

Cookie from_soup(SoupCookie* c) {
  Cookie out;
  out.name = soup_cookie_get_name(c);
  out.value = soup_cookie_get_value(c);
  if (const char* d = soup_cookie_get_domain(c)) out.domain = d;
  if (const char* p = soup_cookie_get_path(c)) out.path = p;
  if (GDateTime* expires = soup_cookie_get_expires(c)) out.expires = g_date_time_to_unix(expires);
  out.secure = soup_cookie_get_secure(c);
  out.http_only = soup_cookie_get_http_only(c);
  switch (soup_cookie_get_same_site_policy(c)) {
    case SOUP_SAME_SITE_POLICY_STRICT: out.same_site = "Strict"; break;
    case SOUP_SAME_SITE_POLICY_LAX: out.same_site = "Lax"; break;
    case SOUP_SAME_SITE_POLICY_NONE: out.same_site = "None"; break;
  }
  return out;
}

SoupCookie* to_soup(const Cookie& c) {
  SoupCookie* cookie = soup_cookie_new(c.name.c_str(), c.value.c_str(), c.domain.c_str(),
                                       c.path.empty() ? "/" : c.path.c_str(), -1);
  if (c.expires) {
    GDateTime* when = g_date_time_new_from_unix_utc(*c.expires);
    soup_cookie_set_expires(cookie, when);
    g_date_time_unref(when);
  }
  soup_cookie_set_secure(cookie, c.secure);
  soup_cookie_set_http_only(cookie, c.http_only);
  return cookie;
}

using CookieReply = Reply<Result<std::vector<Cookie>>>;
using CookieLink = std::weak_ptr<CookieReply>;

void free_cookies(GList* list) { g_list_free_full(list, reinterpret_cast<GDestroyNotify>(soup_cookie_free)); }
// A list of cookies that the list owns.
using CookieList = util::GOwned<GList, &free_cookies>;

template <GList* (*Finish)(WebKitCookieManager*, GAsyncResult*, GError**)>
void cookies_done(GObject* source, GAsyncResult* result, gpointer data) noexcept {
  std::unique_ptr<CookieLink> link(static_cast<CookieLink*>(data));
  auto reply = pending_replies().take(*link);
  util::GErrorPtr error;
  const CookieList list(Finish(WEBKIT_COOKIE_MANAGER(source), result, error.out()));
  // A reply that cannot be made is dropped, which tells the caller.
  (void)util::guarded("cookies answer", [&] {
    if (error) return log_error(error->message);
    std::vector<Cookie> cookies;
    for (GList* l = list.get(); l; l = l->next) cookies.push_back(from_soup(static_cast<SoupCookie*>(l->data)));
    if (reply) reply->send(std::move(cookies));
  });
}

// The end of a cookie change, whose failure is only logged.
template <gboolean (*Finish)(WebKitCookieManager*, GAsyncResult*, GError**)>
void cookie_changed(GObject* source, GAsyncResult* result, gpointer data) noexcept {
  const char* what = static_cast<const char*>(data);
  util::GErrorPtr error;
  if (!Finish(WEBKIT_COOKIE_MANAGER(source), result, error.out())) {
    (void)util::guarded(what, [&] { log_error(fmt::format("{}: {}", what, util::message_of(error, ""))); });
  }
}

constexpr const char* kPrintDialogKey = "kestu-print-dialog";

struct PrintDialog {
  util::GObjectPtr<WebKitWebView> view;
  util::GObjectPtr<GtkWindow> parent;
};

gboolean run_print_dialog_cb(gpointer data) noexcept {
  auto* dialog = static_cast<PrintDialog*>(data);
  (void)util::guarded("print dialog", [&] {
    // A web view closed (or whose window went) before the dialog's turn has nothing to print.
    if (!gtk_widget_get_parent(GTK_WIDGET(dialog->view.get()))) return;
    auto operation = util::GObjectPtr<WebKitPrintOperation>::adopt(webkit_print_operation_new(dialog->view.get()));
    webkit_print_operation_run_dialog(operation.get(), dialog->parent.get());
  });
  g_object_set_data(G_OBJECT(dialog->view.get()), kPrintDialogKey, nullptr);
  return G_SOURCE_REMOVE;
}

// WebKitGTK 4.1 has only a modal print dialog, whose own loop runs until it is closed. Run
// inside the queue's dispatch, that loop could not dispatch the queue again (GLib does not
// enter a source that is being dispatched), so every answer and every getter would wait for
// the dialog; from an idle source of its own, the queue goes on while the dialog is open.
// One dialog at a time for a web view: a page that asked again meanwhile would otherwise
// open one dialog inside the loop of the last, as deep as it liked.
void open_print_dialog(WebKitWebView* view, GtkWindow* parent) {
  if (g_object_get_data(G_OBJECT(view), kPrintDialogKey)) {
    return util::log(util::LogLevel::Warn, "a print dialog is already open for this web view");
  }
  g_object_set_data(G_OBJECT(view), kPrintDialogKey, GINT_TO_POINTER(1));
  auto* dialog = new PrintDialog{util::GObjectPtr<WebKitWebView>::ref(view), util::GObjectPtr<GtkWindow>::ref(parent)};
  g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, &run_print_dialog_cb, dialog,
                  +[](gpointer p) { delete static_cast<PrintDialog*>(p); });
}

WebKitCookieManager* cookie_manager(WebKitWebView* view) {
  return webkit_website_data_manager_get_cookie_manager(
      webkit_web_context_get_website_data_manager(webkit_web_view_get_context(view)));
}

using ResultCallback = util::UniqueFunction<void(std::string)>;

void evaluate(WebKitWebView* view, const std::string& script, ResultCallback callback) {
  auto* link = callback ? new std::weak_ptr<ResultCallback>(pending_replies().hold(std::move(callback))) : nullptr;
  webkit_web_view_evaluate_javascript(
      view, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr, nullptr,
      +[](GObject* source, GAsyncResult* result, gpointer data) noexcept {
        std::unique_ptr<std::weak_ptr<ResultCallback>> owned(static_cast<std::weak_ptr<ResultCallback>*>(data));
        auto done = owned ? pending_replies().take(*owned) : nullptr;
        util::GErrorPtr error;
        auto value = util::GObjectPtr<JSCValue>::adopt(
            webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, error.out()));
        if (error) {
          // A script run only for its effect may well end in a value WebKit cannot hand over.
          const bool result_only =
              !owned && g_error_matches(error.get(), WEBKIT_JAVASCRIPT_ERROR, WEBKIT_JAVASCRIPT_ERROR_INVALID_RESULT);
          if (!result_only) (void)util::guarded("script result", [&] { log_error(error->message); });
          return;
        }
        if (done && *done) {
          const util::GCharPtr text(jsc_value_is_undefined(value.get()) ? nullptr : jsc_value_to_json(value.get(), 0));
          (void)util::guarded("script result callback", [&] { (*done)(text ? text.get() : "null"); });
        }
      },
      link);
}

}  // namespace

// A request is routed by its web view alone: its sender may have read the view's window just
// before a move, and the view is then in another window when the request arrives.
DesktopRuntime::LocatedWebview DesktopRuntime::locate_webview(WebviewId id) const {
  for (const auto& [window_id, window] : windows_)
    for (const auto& webview : window->webviews)
      if (webview->id == id) return {window, webview};
  return {};
}

// Everything is checked before anything moves: on any failure the web view stays in its window.
Result<> DesktopRuntime::move_webview(const LocatedWebview& found, WindowId to) {
  if (!found.webview) return fail(ErrorKind::FailedToSendMessage);
  auto target = windows_.find(to);
  if (target == windows_.end() || !target->second->inner) return fail(ErrorKind::WindowNotFound);
  if (!target->second->vbox) {
    log_error("failed to reparent webview: the target window has no container");
    return fail(ErrorKind::FailedToSendMessage);
  }
  if (target->second == found.window) return {};
  auto& list = found.window->webviews;
  list.erase(std::find(list.begin(), list.end(), found.webview));
  auto webview = found.webview;
  GtkWidget* widget = GTK_WIDGET(webview->inner.get());
  // Held while it is in no container, where the old one's reference is gone.
  const auto held = util::GObjectPtr<GtkWidget>::ref(widget);
  if (GtkWidget* parent = gtk_widget_get_parent(widget)) {
    gtk_container_remove(GTK_CONTAINER(parent), widget);
    // The holder of a placed view (see webview_place.cpp) goes with it; the view fills its new window.
    if (GTK_IS_FIXED(parent)) gtk_widget_destroy(parent);
    gtk_widget_set_size_request(widget, -1, -1);
  }
  gtk_box_pack_start(target->second->vbox.get(), widget, TRUE, TRUE, 0);
  if (auto* state = webview_state(webview->inner.get())) state->window_id = to;
  target->second->webviews.push_back(std::move(webview));
  return {};
}

void DesktopRuntime::execute_webview_request(msg::Webview m) {
  const auto found = locate_webview(m.webview_id);
  if (auto* reparent = std::get_if<vm::Reparent>(&m.request)) {
    auto moved = move_webview(found, reparent->window_id);
    if (moved && reparent->moved) (void)util::guarded("web view moved", [&] { reparent->moved(); });
    return (void)reparent->reply.send(std::move(moved));
  }
  // An answer for a page whose window has closed ends here: said at trace level, since a
  // closing window with calls in flight drops a great many and none of them is a fault.
  if (!found.webview) return util::log(util::LogLevel::Trace, "dropped a request for a web view that is gone");
  const auto& window = found.window;
  auto& list = window->webviews;
  const auto& webview = found.webview;
  WebKitWebView* view = webview->inner.get();
  GtkWidget* widget = GTK_WIDGET(view);
  const double scale = gtk_widget_get_scale_factor(widget);

  std::visit(
      util::Overloaded{
          [&](vm::AddEventListener& r) {
            std::lock_guard lock(webview->listeners->mutex);
            webview->listeners->map.insert_or_assign(r.id, std::move(r.listener));
          },
          [&](vm::EvaluateScript& r) {
            const auto* state = webview_state(view);
            if (r.page && state && state->page_counter && *r.page != state->page_counter->load()) {
              return util::log(util::LogLevel::Trace, "dropped a script for a page that is gone");
            }
            if (r.call.empty()) return evaluate(view, r.script, nullptr);
            evaluate(view, program_of(r), nullptr);
          },
          [&](vm::EvaluateScriptWithCallback& r) { evaluate(view, r.script, std::move(r.callback)); },
          [&](vm::CookiesForUrl& r) {
            webkit_cookie_manager_get_cookies(cookie_manager(view), r.url.c_str(), nullptr,
                                              &cookies_done<webkit_cookie_manager_get_cookies_finish>,
                                              new CookieLink(pending_replies().hold(std::move(r.reply))));
          },
          [&](vm::Cookies& r) {
            webkit_cookie_manager_get_all_cookies(cookie_manager(view), nullptr,
                                                  &cookies_done<webkit_cookie_manager_get_all_cookies_finish>,
                                                  new CookieLink(pending_replies().hold(std::move(r.reply))));
          },
          [&](vm::SetCookie& r) {
            SoupCookie* cookie = to_soup(r.cookie);
            webkit_cookie_manager_add_cookie(cookie_manager(view), cookie, nullptr,
                                             &cookie_changed<webkit_cookie_manager_add_cookie_finish>,
                                             const_cast<char*>("failed to set webview cookie"));
            soup_cookie_free(cookie);
          },
          [&](vm::DeleteCookie& r) {
            SoupCookie* cookie = to_soup(r.cookie);
            webkit_cookie_manager_delete_cookie(cookie_manager(view), cookie, nullptr,
                                                &cookie_changed<webkit_cookie_manager_delete_cookie_finish>,
                                                const_cast<char*>("failed to delete webview cookie"));
            soup_cookie_free(cookie);
          },
          [&](vm::SynthesizedWindowEvent&) {},
          [&](vm::Navigate& r) { webkit_web_view_load_uri(view, r.url.c_str()); },
          [&](vm::Reload&) { webkit_web_view_reload(view); },
          [&](vm::Print&) { open_print_dialog(view, window->inner.get()); },
          [&](vm::Close&) { list.erase(std::find(list.begin(), list.end(), webview)); },
          [&](vm::Show&) { gtk_widget_show(widget); },
          [&](vm::Hide&) { gtk_widget_hide(widget); },
          [&](vm::SetPosition& r) {
            auto current = webview_bounds(*webview);
            if (!current) return log_error("failed to set webview position: no bounds");
            place_webview(*window, *webview, Rect{r.position, current->size});
          },
          [&](vm::SetSize& r) {
            auto current = webview_bounds(*webview);
            if (!current) return log_error("failed to set webview size: no bounds");
            place_webview(*window, *webview, Rect{current->position, r.size});
          },
          [&](vm::SetBounds& r) { place_webview(*window, *webview, r.bounds); },
          [&](vm::SetFocus&) { gtk_widget_grab_focus(widget); },
          [&](vm::Reparent&) {},
          [&](vm::SetAutoResize& r) { set_auto_resize(*window, *webview, r.value); },
          [&](vm::SetZoom& r) { webkit_web_view_set_zoom_level(view, r.scale); },
          [&](vm::SetBackgroundColor& r) {
            const Color c = r.color.value_or(Color{255, 255, 255, 255});
            const GdkRGBA rgba{c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0};
            webkit_web_view_set_background_color(view, &rgba);
          },
          [&](vm::ClearAllBrowsingData& r) {
            using ClearReply = Reply<Result<>>;
            webkit_website_data_manager_clear(
                webkit_web_context_get_website_data_manager(webkit_web_view_get_context(view)), WEBKIT_WEBSITE_DATA_ALL,
                0, nullptr,
                +[](GObject* s, GAsyncResult* res, gpointer data) noexcept {
                  std::unique_ptr<std::weak_ptr<ClearReply>> link(static_cast<std::weak_ptr<ClearReply>*>(data));
                  auto reply = pending_replies().take(*link);
                  util::GErrorPtr e;
                  const bool cleared =
                      webkit_website_data_manager_clear_finish(WEBKIT_WEBSITE_DATA_MANAGER(s), res, e.out());
                  (void)util::guarded("clearing browsing data", [&] {
                    Result<> done;
                    if (!cleared) {
                      log_error(fmt::format("failed to clear webview browsing data: {}", util::message_of(e, "")));
                      done = fail(ErrorKind::FailedToReceiveMessage);
                    }
                    if (reply) reply->send(std::move(done));
                  });
                },
                new std::weak_ptr<ClearReply>(pending_replies().hold(std::move(r.reply))));
          },
          [&](vm::Url& r) {
            const char* uri = webkit_web_view_get_uri(view);
            r.reply.send(std::string(uri ? uri : ""));
          },
          [&](vm::Bounds& r) {
            auto bounds = webview_bounds(*webview);
            if (!bounds) return (void)r.reply.send(fail(ErrorKind::FailedToReceiveMessage));
            r.reply.send(*bounds);
          },
          [&](vm::Position& r) {
            auto bounds = webview_bounds(*webview);
            if (!bounds) return log_error("failed to get webview bounds: no allocation");
            r.reply.send(bounds->position.to_physical(scale));
          },
          [&](vm::Size& r) {
            auto bounds = webview_bounds(*webview);
            if (!bounds) return log_error("failed to get webview bounds: no allocation");
            r.reply.send(bounds->size.to_physical(scale));
          },
          [&](vm::WithWebview& r) { (void)util::guarded("web view closure", [&] { r.closure(view); }); },
      },
      m.request);
}

}  // namespace kestu::runtime
