#pragma once
// What a person did to a web view, as the window system reported it to GTK. A page's script
// can make DOM events and call the bridge, but it cannot make GTK see a button or key press,
// so these presses are what lets a page's request leave the client (a link handed to the
// desktop, a window opened) when WebKit itself cannot vouch for a user gesture. No GTK types
// here: the application's link rules ask from plain C++.
#include <chrono>

#include "kestu/desktop/types.hpp"

struct _WebKitWebView;

namespace kestu::runtime {

// How long a press vouches for what follows it: the transient activation WebKit itself gives
// a page after a click.
inline constexpr std::chrono::milliseconds kUserGestureLifetime{5000};

// Watches the view's button and key presses until it is destroyed. Main thread.
void track_user_gestures(_WebKitWebView* view, WebviewId id);

// True once for the latest press on the web view, if it came at most kUserGestureLifetime
// ago: one press vouches for one request. Any thread.
[[nodiscard]] bool take_user_gesture(WebviewId id);

}  // namespace kestu::runtime
