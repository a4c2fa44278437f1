#pragma once
// What the desktop grants Tovra's own chat service natively (notifications, unread badge,
// zoom, downloads, media devices, spell checking).
#include <memory>

#include "tovra/native/native.hpp"

namespace tovra {

[[nodiscard]] std::shared_ptr<const native::ServiceConfig> service_config();

// `--reset-permissions`: forgets every answer about media devices. Returns the exit status.
int reset_permissions();

}  // namespace tovra
