#pragma once
// The scripts the client adds to the service's page, rendered with their values.
#include <string_view>

#include "kestu/scripts/scripts.hpp"

namespace tovra::service {

// The service page's file drops, for a script world of its own: drops on a page of `origin`
// are given again with the dropped files, which the world's message handler `handler` answers.
[[nodiscard]] kestu::scripts::Rendered render_drop_script(std::string_view origin, std::string_view handler);

// Notification.requestPermission() for every frame: "granted" at once on a page of `origin`,
// "denied" on every other.
[[nodiscard]] kestu::scripts::Rendered render_notifications_script(std::string_view origin);

// Calls where WebKitGTK has no WebRTC, in the top frame of a page of `origin`: a stand-in
// `RTCPeerConnection` for the page's world that raises the DOM event `event` on the document
// and throws as the missing constructor would, and the relay for a world of its own that
// answers the event with a message to its handler `handler`.
[[nodiscard]] kestu::scripts::Rendered render_calls_script(std::string_view origin, std::string_view event);
[[nodiscard]] kestu::scripts::Rendered render_calls_relay_script(std::string_view origin, std::string_view event,
                                                                 std::string_view handler);

}  // namespace tovra::service
