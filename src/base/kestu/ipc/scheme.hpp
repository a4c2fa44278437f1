#pragma once
// The ipc URI scheme: what every answer to a page's request looks like, and the handler that
// takes one request from start to finish. The web-view layer only carries bytes in and out.
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "kestu/ipc/request.hpp"
#include "kestu/ipc/types.hpp"
#include "kestu/desktop/uri_scheme.hpp"
#include "kestu/util/unique_function.hpp"

namespace kestu::ipc {

// The answer a command's response becomes on the scheme path (before the access-control
// headers every answer gets).
[[nodiscard]] HttpResponse scheme_response(InvokeResponse response);

// The answer to a request refused before it reaches a command (a header or body that does
// not parse, a body over kMaxRequestBody): status 500, the reason as plain text, and the
// access-control headers, so that the page reads it as the call's error instead of taking the
// scheme for blocked and sending the call again another way.
[[nodiscard]] HttpResponse refused_request(std::string_view reason);

// Called at most once with the command's answer, from any thread.
using InvokeResponder = util::UniqueFunction<void(InvokeResponse)>;
// Runs one parsed call on the web view (origin, invoke key, dispatch).
using RunInvoke = util::UniqueFunction<void(InvokeRequest, InvokeResponder)>;
// Looks the web view up; an empty RunInvoke means it is gone.
using FindWebview = util::UniqueFunction<RunInvoke()>;
// Sends the answer; called exactly once.
using SendSchemeResponse = util::UniqueFunction<void(HttpResponse)>;

// The status of a call released without an answer. The page settles nothing on it and does
// not send the call again.
inline constexpr std::uint16_t kUnansweredStatus = 204;

// One request of the ipc scheme, start to finish: OPTIONS, POST (web view, parse, run), and
// 405 for anything else. Every answer carries the access-control headers.
void handle_scheme_request(HttpRequest request, FindWebview find_webview, SendSchemeResponse send);

}  // namespace kestu::ipc
