#pragma once
// Downloads of a new context, and WebDriver's requests when automation is allowed on it.
#include <webkit2/webkit2.h>

#include "kestu/runtime/webview/entry.hpp"

namespace kestu::runtime {

class DesktopRuntime;

void connect_context_signals(DesktopRuntime& runtime, WebKitWebContext* context, bool automation);

}  // namespace kestu::runtime
