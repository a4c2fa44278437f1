#pragma once
// What the desktop grants Tovra's own chat service natively (notifications, unread badge,
// zoom, downloads, media devices, spell checking).
#include <memory>

#include "kestu/runtime/webview/service_integration.hpp"

namespace tovra {

[[nodiscard]] std::shared_ptr<const kestu::runtime::ServiceIntegration> service_integration();

// `--reset-permissions`: forgets every answer about media devices. Returns the exit status.
int reset_permissions();

}  // namespace tovra
