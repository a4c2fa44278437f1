#!/usr/bin/env bash
# The real client as a screen reader finds it, over the accessibility bus (AT-SPI, read by
# tools/a11y_walk.py): the start page's document, landmark and loading line (while the service
# accepts the connection and never answers, so the start page stays); the offline page's live
# region and what it announces through automatic tries, with Retry keeping the focus and a
# clear focus ring and taking the focus neither from the find bar nor from another window (the
# service gone); and the permission question named after what it asks (pages/permissions).
set -u
# A display of its own, since the test types into the window and moves the keyboard's focus
# between windows, and a session bus of its own, which starts the accessibility bus for it.
if [ -z "${TOVRA_E2E_OWN_DISPLAY:-}" ]; then
  TOVRA_E2E_OWN_DISPLAY=1 exec xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session -- bash "$0" "$@"
fi
fail() { echo "FAIL: $* (logs in $work)"; exit 1; }
. "$KESTU_E2E_DIR/tools/client_lib.sh"
begin_work
client_home

# The bindings are Debian's, for Debian's interpreter (not whichever python3 comes first).
python=/usr/bin/python3
"$python" -c 'import gi; gi.require_version("Atspi", "2.0"); gi.require_version("Gdk", "3.0")' 2>/dev/null ||
  fail "AT-SPI or GDK for Python is missing (packages python3-gi, gir1.2-atspi-2.0 and gir1.2-gtk-3.0; scripts/setup.sh installs them)"
[ -x /usr/libexec/at-spi-bus-launcher ] || fail "the accessibility bus is missing (package at-spi2-core)"
walk() { "$python" "$KESTU_E2E_DIR/tools/a11y_walk.py" "$@"; }
# GTK and WebKit's web process speak to the accessibility bus unless told not to, as the other
# tests tell them.
unset NO_AT_BRIDGE
start_client() {
  : >>"$1.log"
  KESTU_E2E_CA_FILE=$work/ca.pem LD_PRELOAD="$KESTU_E2E_TLS_TRUST:$KESTU_E2E_MEDIA_SHIM" \
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" \
    "$TOVRA_RELEASE_LOOPBACK" >>"$1.log" 2>&1 &
  client=$!
  pids+=($client)
  until_ok "the window never showed: $(tail -5 "$1.log")" "$KESTU_E2E_XCLIENT" wait Tovra 1
}

"$KESTU_E2E_DIR/tools/make_certs.sh" . "Kestu e2e CA" || fail "could not make the certificates"

# 1. The start page, kept in the window by a service that takes the connection and never answers.
"$python" -c '
import socket, sys, time
s = socket.socket()
s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind(("127.0.0.1", int(sys.argv[1])))
s.listen(16)
print("listening", flush=True)
held = []
while True:
    held.append(s.accept()[0])
' "$port" >stall.log 2>&1 &
stall=$!
pids+=($stall)
until_ok "the silent service did not listen: $(cat stall.log)" grep -q '^listening' stall.log
start_client start
walk start-page || fail "the start page"

# 2. The service gone: the connection it held breaks, and the client tries again and again.
kill "$stall"
walk offline "$KESTU_E2E_XCLIENT" || fail "the offline page"
close_client "$client"

# 3. The permission question of a page that asks for the microphone and the camera.
mkdir site && cp "$KESTU_E2E_DIR"/pages/permissions/* site/
serve_https site
start_client permissions
walk dialog "Allow https://127.0.0.1:$port to use your microphone and camera?" || fail "the permission question"
"$KESTU_E2E_XCLIENT" key "Permission request" Escape || fail "could not close the question"
close_client "$client"

cleanup
rm -rf "$work"
echo PASS
