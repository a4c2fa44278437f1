#pragma once
// The two IPC entry points the web-view preparation asks for per web view: the `ipc` scheme
// handler and the window.ipc.postMessage handler, both ending in on_message.
#include "kestu/forward.hpp"

namespace kestu {

// Sets the manager's ipc_scheme_handler and ipc_message_handler.
void install_ipc_handlers(AppManager& manager);

}  // namespace kestu
