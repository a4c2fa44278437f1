#pragma once
// The postMessage path end to end: a posted text becomes an InvokeRequest, and its answer
// becomes a script or a channel message. The web-view layer supplies the three hooks.
#include <optional>
#include <string>

#include "kestu/ipc/message.hpp"
#include "kestu/ipc/scheme.hpp"
#include "kestu/desktop/uri_scheme.hpp"
#include "kestu/util/unique_function.hpp"

namespace kestu::ipc {

// What this path needs of the web view that posted. All three may be called from any thread
// once the call has been handed on.
struct PostMessageWebview {
  // Webview::on_message: origin, invoke key, dispatch.
  RunInvoke run;
  // Evaluates a script in the page; its result is of no interest. `joinable` as for
  // runtime::vm::EvaluateScript: the script cannot fail to parse.
  util::UniqueFunction<void(std::string, bool joinable)> evaluate;
  // Sends a success body through a channel bound to the success callback; a value it parks
  // is for the call's page token (empty when the call sent none).
  util::UniqueFunction<void(SendThroughChannel, std::string page_token)> send_through_channel;
};

// Looks the web view up; nothing when it is gone.
using FindPostMessageWebview = util::UniqueFunction<std::optional<PostMessageWebview>()>;

// `request.uri` is the web view's current address and `request.body` the posted text.
// A message for a web view that is gone is dropped; a malformed one is reported in the
// page's console. A current address that is not a URL cannot be judged local or remote:
// the call is refused through its error callback instead of being run.
void handle_post_message(HttpRequest request, FindPostMessageWebview find_webview);

}  // namespace kestu::ipc
