#pragma once
// Custom URI schemes on a WebKit web context: requests become HttpRequests for the web view's
// handler; its answer, from whatever thread, finishes the WebKit request on the main thread.
#include <webkit2/webkit2.h>

#include <string>

namespace kestu::runtime {

class DesktopRuntime;

// Registers the scheme on the context (once per context) and as secure and CORS-enabled.
void register_custom_scheme(DesktopRuntime& runtime, WebKitWebContext* context, const std::string& scheme);

}  // namespace kestu::runtime
