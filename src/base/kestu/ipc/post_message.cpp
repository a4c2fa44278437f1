/*
 * Carries one posted request from its text to a running call, and the answer back to the page. The
 * web view is looked up first, then the message is parsed, then the page's address; an
 * InvokeRequest reaches the run hook only when all three succeed. The completion passed along with
 * it owns everything needed to answer later.
 */
#include "kestu/ipc/post_message.hpp"

#include <memory>

#include "kestu/error.hpp"
#include "kestu/ipc/format_callback.hpp"
#include "kestu/ipc/recent_url.hpp"

namespace kestu::ipc {

void handle_post_message(HttpRequest request, FindPostMessageWebview find_webview) {
  std::optional<PostMessageWebview> webview = find_webview ? find_webview() : std::nullopt;
  if (!webview || !webview->run) return;

  // A view into the request body, so the body may be moved away only after parsing. The Message
  // holds its own copies.
  const std::string_view text(reinterpret_cast<const char*>(request.body.data()), request.body.size());
  auto message = parse_message(text);
  if (!message) {
    if (webview->evaluate) webview->evaluate(console_error_script(message.error()), true);
    return;
  }

  auto url = parse_recent_url(request.uri);
  if (!url) {
    auto script = format(message->error, Error::of(ErrorKind::InvalidUrl, url.error().message).message());
    if (script && webview->evaluate) webview->evaluate(std::move(*script), true);
    return;
  }

  // Worked out before the command and headers it depends on are moved into the call.
  const bool allowed = channel_allowed(message->cmd, message->options);
  const CallbackFn success = message->callback;
  const CallbackFn error = message->error;
  // Copied before the headers move into the call.
  std::string token(page_token(message->options.headers));
  InvokeRequest invoke{std::move(message->cmd),
                       success,
                       error,
                       std::move(*url),
                       InvokeBody(std::move(message->payload))
                           .with_source({std::make_shared<const Bytes>(std::move(request.body)), true}),
                       std::move(message->options.headers),
                       std::move(message->invoke_key)};

  // The hooks are moved into the completion because the local web view record ends with this
  // function, while the answer may come later. Sending gives the token away, so the completion is
  // good for one answer.
  webview->run(std::move(invoke), [allowed, success, error, token = std::move(token),
                                   evaluate = std::move(webview->evaluate),
                                   send = std::move(webview->send_through_channel)](InvokeResponse response) mutable {
    auto answer = post_message_answer(response, allowed, success, error);
    if (auto* script = std::get_if<EvaluateScript>(&answer)) {
      if (evaluate) evaluate(std::move(script->script), script->joinable);
    } else if (send) {
      send(std::move(std::get<SendThroughChannel>(answer)), std::move(token));
    }
  });
}

}  // namespace kestu::ipc
