#include "kestu/app/ipc_handlers.hpp"

#include "kestu/manager/app_manager.hpp"
#include "kestu/channel/channel.hpp"
#include "kestu/dispatch/on_message.hpp"
#include "kestu/ipc/post_message.hpp"
#include "kestu/util/log.hpp"

namespace kestu {

namespace {

// The page is read when the request is taken in, on the main thread, where the commit of a
// new document is counted too, so that a request taken in after the commit is counted is the
// new document's whenever a worker gets to it. The other way round does not hold: WebKit may
// hand over the new document's first requests before it reports the commit, and those are
// taken for the old document's.
ipc::RunInvoke run_on(const AppHandle& app, const Webview& webview, std::uint64_t page) {
  return [app, webview, page](ipc::InvokeRequest request, ipc::InvokeResponder responder) {
    on_message(app, webview, std::move(request), std::move(responder), page);
  };
}

// The answer goes to the page that posted the call: one that has been reloaded or left since
// has nobody waiting for it, and its successor must not be handed it.
ipc::PostMessageWebview post_message_webview(const AppHandle& app, const Webview& webview) {
  const std::uint64_t page = webview.dispatcher().page();
  auto evaluate = evaluate_in(webview, page);
  return {run_on(app, webview, page),
          [evaluate](std::string script, bool joinable) { (void)evaluate(std::move(script), joinable); },
          [app, webview, page](ipc::SendThroughChannel answer, std::string token) {
            auto sent = Channel::from_callback_fn(app.manager(), webview, answer.callback.id, page, std::move(token))
                            .send(std::move(answer.body));
            if (!sent && sent.error().message() == kPageGone) return;
            // The page only learns of it through its console; the call stays unanswered.
            if (!sent) util::log_error("failed to send an answer through a channel: " + sent.error().message());
          }};
}

}  // namespace

void install_ipc_handlers(AppManager& manager) {
  manager.ipc_scheme_handler = [](const AppHandle& app) -> UriSchemeHandler {
    return [app](const std::string& label, HttpRequest request, UriSchemeResponder responder) {
      ipc::handle_scheme_request(
          std::move(request),
          [app, label]() -> ipc::RunInvoke {
            auto webview = app.get_webview(label);
            if (!webview) return {};
            return run_on(app, *webview, webview->dispatcher().page());
          },
          [responder](HttpResponse response) { responder.respond(std::move(response)); });
    };
  };
  manager.ipc_message_handler = [](const AppHandle& app) -> std::function<void(const runtime::IpcMessage&)> {
    return [app](const runtime::IpcMessage& message) {
      HttpRequest request{"POST", message.url, {}, {message.body.begin(), message.body.end()}};
      ipc::handle_post_message(std::move(request), [&]() -> std::optional<ipc::PostMessageWebview> {
        auto webview = app.get_webview(message.label);
        if (!webview) return std::nullopt;
        return post_message_webview(app, *webview);
      });
    };
  };
}

}  // namespace kestu
