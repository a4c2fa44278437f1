#!/usr/bin/env bash
# The real client on a Wayland compositor (sway on its headless backend), as a person on a
# Wayland desktop starts it: its window's app_id is the desktop entry's name, which is how the
# compositor and the panels find its entry; a later start hands the activation token its
# launcher asked the compositor for (tools/wl_activation_token.c) to the running client, whose
# window then gets the focus; a later start without a token does not, which is what the
# compositor does to a client that passes none; and a notification's click, for which the
# notification service (tools/notify_stub.cpp) sends its ActivationToken, brings the window
# back, with the launcher's urgent flag set while the window was in the background. On X11 a
# later start's startup id reaches the running client's display the same way.
set -u
# A session bus of its own: a client on the shared one would hand its start to another test's.
if [ -z "${TOVRA_E2E_OWN_BUS:-}" ]; then
  TOVRA_E2E_OWN_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
fail() { echo "FAIL: $* (logs in $work)"; exit 1; }
. "$KESTU_E2E_DIR/tools/client_lib.sh"
begin_work
if ! command -v sway >/dev/null || ! command -v swaymsg >/dev/null; then
  message="sway is missing: install the Debian package sway (scripts/setup.sh installs it)"
  [ "${CI:-}" = true ] && fail "$message"
  echo "SKIP: $message"
  exit 77
fi

# The compositor, on a runtime directory of its own. Sway refuses to run as root, as CI runs
# the tests, so there it runs as nobody; the client, as root, may still reach its sockets.
runtime=$work/runtime
mkdir -m 700 "$runtime"
as_compositor=()
if [ "$(id -u)" -eq 0 ]; then
  chown nobody: "$runtime" || fail "cannot give the compositor's runtime directory to nobody"
  chmod o+x "$work"
  as_compositor=(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups)
fi
# A window asking for the focus with a valid token gets it; the default only marks it urgent.
cat >sway.conf <<'CONF'
output HEADLESS-1 resolution 1280x800
xwayland disable
focus_on_window_activation focus
CONF
chmod 644 sway.conf
env -i PATH="$PATH" HOME="$runtime" XDG_RUNTIME_DIR="$runtime" WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 \
  WLR_RENDERER=pixman "${as_compositor[@]}" sway -c "$work/sway.conf" >sway.log 2>&1 &
pids+=($!)
export XDG_RUNTIME_DIR=$runtime WAYLAND_DISPLAY=wayland-1
until_ok "sway did not start: $(tail -5 sway.log)" test -S "$runtime/wayland-1"
until_ok "sway's IPC socket did not show: $(tail -5 sway.log)" compgen -G "$runtime/sway-ipc.*.sock"
SWAYSOCK=$(compgen -G "$runtime/sway-ipc.*.sock" | head -1)
export SWAYSOCK
x11_display=${DISPLAY:-}
[ -n "$x11_display" ] || fail "no X display for the part on X11"
unset DISPLAY

# view: "<app_id> <focused 0|1>" of the one Wayland window in sway's tree, nothing without one.
view() {
  swaymsg -t get_tree | python3 -c '
import json, sys
def walk(node):
    if node.get("type") == "con" and node.get("app_id") is not None:
        yield node
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        yield from walk(child)
views = list(walk(json.load(sys.stdin)))
if views:
    print(views[0]["app_id"], int(views[0]["focused"]))
'
}
shown() { [ -n "$(view)" ]; }
focused() { [ "$(view | cut -d' ' -f2)" = 1 ]; }
unfocused() { [ "$(view | cut -d' ' -f2)" = 0 ]; }
away() {
  swaymsg workspace 2 >/dev/null || fail "could not go to another workspace"
  until_ok "the window kept the focus on another workspace: $(view)" unfocused
}

client_home
"$KESTU_E2E_DIR/tools/make_certs.sh" . "Kestu e2e CA" || fail "could not make the certificates"
mkdir site && cp "$KESTU_E2E_DIR"/pages/wayland/* site/
serve_https site
"$KESTU_E2E_NOTIFY_STUB" bus.log >stub.log 2>&1 &
pids+=($!)
until_ok "the notification stand-in did not start: $(cat stub.log)" grep -q '^ready' bus.log

# tovra <name> [<env>...]: a start on the compositor, in the background; its pid in $started.
tovra() {
  local name=$1
  shift
  env GDK_BACKEND=wayland "$@" KESTU_E2E_CA_FILE=$work/ca.pem LD_PRELOAD=$KESTU_E2E_TLS_TRUST \
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" \
    "$TOVRA_RELEASE_LOOPBACK" >"$name.log" 2>&1 &
  started=$!
  pids+=($started)
}
# later <name> [<env>...]: a later start, which must hand itself over and end with 0.
later() {
  tovra "$@"
  handed_over "$1" "$1"
}

tovra client
client=$started
until_ok "the client's window never showed on the compositor: $(tail -5 client.log)" shown
until_ok "the service page never loaded: $(tail -5 client.log)" test -f report.json.load
entry=$(basename "$(ls "$KESTU_E2E_DIR"/../../packaging/*.desktop)" .desktop)
[ "$(view | cut -d' ' -f1)" = "$entry" ] || fail "the window's app_id is \"$(view | cut -d' ' -f1)\", not $entry"

# A later start without a token: the compositor does not hand the focus over.
away
later plain XDG_ACTIVATION_TOKEN= DESKTOP_STARTUP_ID=
sleep 2
unfocused || fail "a later start without a token took the focus, which the compositor gives only with one: $(view)"

# With the token its launcher asked for, the running client's window gets the focus.
token=$("$KESTU_E2E_WL_ACTIVATION_TOKEN" "$entry") || fail "no activation token from the compositor"
later with-token XDG_ACTIVATION_TOKEN="$token"
until_ok "a later start with an activation token did not bring the window forward: $(view)" focused

# The later starts of an older client ask with Activate or Open(link, raise), and are answered.
instance() {
  gdbus call --session --dest com.quenfo.tovra --object-path /com/quenfo/tovra --method "com.quenfo.tovra.Instance.$@"
}
[ "$(instance Activate)" = "()" ] || fail "an older later start's Activate was not answered"
[ "$(instance Open "" true)" = "()" ] || fail "an older later start's Open was not answered"

# A notification while the window is in the background asks for attention on the launcher; its
# click, with the server's token, brings the window back and clears it.
away
: >site/notify.json
until_ok "no notification reached the notification service: $(cat bus.log)" grep -q ' summary=Dee ' bus.log
id=$(grep ' summary=Dee ' bus.log | cut -d' ' -f2)
until_ok "the notification asked for no attention on the launcher: $(cat bus.log)" \
  grep -q '^launcher application://Tovra.desktop count=- visible=- urgent=1 ' bus.log
token=$("$KESTU_E2E_WL_ACTIVATION_TOKEN" "$entry") || fail "no activation token from the compositor"
gdbus call --session --dest org.freedesktop.Notifications --object-path /org/freedesktop/Notifications \
  --method org.kestu.Test.InvokeWithToken "$id" default "$token" >/dev/null || fail "could not click the notification"
until_ok "the notification's click did not bring the window forward: $(view)" focused
until_ok "the page was not told of the click" test -f report.json.clicked
until_ok "the launcher's urgent flag stayed after the window had the focus: $(cat bus.log)" \
  grep -q '^launcher application://Tovra.desktop count=- visible=- urgent=0 ' bus.log

kill "$client"
wait "$client"

# On X11 a later start's startup id goes the same way: GDK takes the focus request's time from
# its "_TIME" part and publishes the id on the client's leader window, where the window manager
# and the launcher read it.
export DISPLAY=$x11_display
unset WAYLAND_DISPLAY
startup_id() {
  local leader
  leader=$(xprop -name Tovra WM_CLIENT_LEADER 2>/dev/null | awk '{print $NF}')
  [ -n "$leader" ] && xprop -id "$leader" _NET_STARTUP_ID | cut -d'"' -f2
}
startup_id_is() { [ "$(startup_id)" = "$1" ]; }
tovra x11-client GDK_BACKEND=x11 DESKTOP_STARTUP_ID=first-1_TIME100
client=$started
until_ok "the first start's window on X11 never carried its startup id: $(tail -5 x11-client.log)" \
  startup_id_is first-1_TIME100
later x11-later GDK_BACKEND=x11 DESKTOP_STARTUP_ID=later-2_TIME4242
until_ok "a later start's startup id did not reach the running client on X11: $(startup_id)" \
  startup_id_is later-2_TIME4242
kill "$client"
wait "$client"
echo PASS
