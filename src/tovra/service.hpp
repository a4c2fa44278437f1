#pragma once
// What the desktop grants Tovra's own chat service natively (notifications, unread badge,
// zoom, downloads, media devices, spell checking).
#include <memory>

#include "tovra/native/native.hpp"

namespace tovra {

// The client's hooks (unread indicator, muted notifications) are the caller's to add.
[[nodiscard]] std::shared_ptr<native::ServiceConfig> service_config();

// `--reset-permissions`: forgets every answer about media devices. Returns the exit status.
int reset_permissions();

}  // namespace tovra
