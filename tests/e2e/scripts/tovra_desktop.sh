#!/usr/bin/env bash
# The real client on the desktop beside its window, against the loopback service and a tray of
# the test's own on a private session bus (sni_watcher: a StatusNotifierWatcher that reads the
# item's properties and walks its menu as a tray host does):
# - without a tray, closing the window ends the client with 0 even when keeping it running was
#   turned on; a first start's link is the page its window opens;
# - with one, the item carries the icon (its pixmaps tovra.svg as the build renders it, with a dot
#   while messages are unread), the unread count in its tooltip and the menu; each of
#   the menu's choices is seen in the file it writes; closing hides the window while the client
#   keeps running and its notifications keep coming; the tray, a notification's click and a later
#   start show it again;
# - links: a later start's link opens in the running client, a foreign one is refused with 2;
# - the tray goes with its watcher, and closing then ends the client as before;
# - `--background` starts hidden, Ctrl+W hides the window again, and the tray's Quit ends the
#   client with 0; so does Ctrl+Q while the client keeps running;
# - inside a Flatpak sandbox (tools/in_flatpak_sandbox.sh) the start at login goes to the
#   Background portal (a stand-in of the test's own), and no autostart entry is written.
set -u
# A session bus of its own: a client on the shared one would hand its start to another test's.
if [ -z "${TOVRA_E2E_OWN_BUS:-}" ]; then
  TOVRA_E2E_OWN_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
fail() { echo "FAIL: $* (logs in $work)"; exit 1; }
. "$KESTU_E2E_DIR/tools/client_lib.sh"
begin_work
client_home
x() { "$KESTU_E2E_XCLIENT" "$@"; }
tray() { "$KESTU_E2E_SNI_WATCHER" "$@"; }
settings=$XDG_CONFIG_HOME/com.quenfo.tovra/desktop.json
autostart=$XDG_CONFIG_HOME/autostart/Tovra.desktop

for _ in $(seq 1 100); do [ "$(x count Tovra)" = 0 ] && break; sleep 0.1; done
[ "$(x count Tovra)" = 0 ] || fail "a window titled Tovra of an earlier test is still open"
"$KESTU_E2E_DIR/tools/make_certs.sh" . "Kestu e2e CA" || fail "could not make the certificates"
mkdir site && cp "$KESTU_E2E_DIR"/pages/desktop/* site/
unread() { echo "{\"unread\": $1}" >site/state.json.new && mv site/state.json.new site/state.json; }
unread 0
serve_https site
"$KESTU_E2E_NOTIFY_STUB" bus.log >stub.log 2>&1 &
pids+=($!)
until_ok "the notification stand-in did not start: $(cat stub.log)" grep -q '^ready' bus.log

# tovra <name> <args...>: a start with these arguments, in the background; its pid in $started.
tovra() {
  local name=$1
  shift
  KESTU_E2E_CA_FILE=$work/ca.pem LD_PRELOAD=$KESTU_E2E_TLS_TRUST \
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" \
    "$TOVRA_RELEASE_LOOPBACK" "$@" >"$name.log" 2>&1 &
  started=$!
  pids+=($started)
}
# later <name> <args...>: a later start, which must hand itself over and end with 0.
later() {
  tovra "$@"
  handed_over "$1" "'$*'"
}
shown() { [ "$(x count Tovra)" = 1 ]; }
hidden() { [ "$(x count Tovra)" = 0 ]; }
running() { kill -0 "$client" 2>/dev/null; }

# ---- without a tray: keeping running is on, yet the close ends the client with 0; a first
# start's link is the page its window opens
mkdir -p "$(dirname "$settings")"
echo '{"keepRunning": true}' >"$settings"
tovra plain "tovra://chat.html?first=1"
client=$started
x wait Tovra 60 >/dev/null || fail "the client showed no window: $(tail -5 plain.log)"
until_ok "the linked page was never loaded: $(cat requests.log 2>/dev/null)" grep -qx "GET /chat.html?first=1" requests.log
close_client "$client"
rm "$settings"

# ---- with a tray
tray serve watcher.log >watcher.err 2>&1 &
watcher=$!
pids+=($watcher)
until_ok "the tray stand-in did not start: $(cat watcher.err)" grep -qx ready watcher.log
tovra first
client=$started
x wait Tovra 60 >/dev/null || fail "the client showed no window: $(tail -5 first.log)"
until_ok "the item never registered with the tray: $(cat watcher.log)" grep -q '^registered ' watcher.log
item=$(sed -n 's/^registered //p' watcher.log | tail -1)
[ "$item" = "org.kde.StatusNotifierItem-$client-1" ] || fail "the item registered as \"$item\""
tray item "$item" >item.txt || fail "the item's properties could not be read: $(cat item.txt)"
prop() { sed -n "s/^$1 //p" item.txt; }
[ "$(prop Id)" = com.quenfo.tovra ] && [ "$(prop Title)" = Tovra ] && [ "$(prop Category)" = Communications ] ||
  fail "the item is $(cat item.txt)"
[ "$(prop Status)" = Active ] && [ "$(prop IconName)" = com.quenfo.tovra ] && [ "$(prop Menu)" = /MenuBar ] ||
  fail "the item is $(cat item.txt)"
[ "$(prop IconPixmap)" = "22x22 32x32 48x48" ] || fail "the item's pixmaps: $(prop IconPixmap)"
# The pixmaps are the packaged SVG rendered at their sizes, as the window's icons are.
"$KESTU_E2E_ICON_PIXELS" "$KESTU_E2E_DIR/../../packaging/tovra.svg" 22 32 48 >svg.txt || fail "could not render tovra.svg"
svg_pixels=$(paste -sd' ' svg.txt)
[ "$(prop IconPixels)" = "$svg_pixels" ] || fail "the item's pixmaps are not tovra.svg: $(prop IconPixels), not $svg_pixels"
[ "$(prop ToolTip)" = "com.quenfo.tovra|Tovra|No unread messages|22x22 32x32 48x48" ] || fail "the tooltip: $(prop ToolTip)"
menu_now() { tray menu "$item"; }
menu_now >menu.txt || fail "the menu could not be walked"
cat >menu.want <<'WANT'
root 0 submenu
1 standard - Show Tovra
2 separator - 
3 standard 0 Mute notifications
4 standard 0 Start at login
5 standard 0 Keep running when the window is closed
6 separator - 
7 standard - Quit
WANT
diff menu.want menu.txt >menu.diff || fail "the menu: $(cat menu.diff)"

# The unread count reaches the tooltip, and the icon turns to its unread variant (the rendered
# pixmap with its dot, no themed name); the notification for it reaches the desktop.
unread 3
tooltip_says() { tray item "$item" | grep -qx "ToolTip |Tovra|$1|22x22 32x32 48x48"; }
until_ok "the tooltip never said 3: $(tray item "$item")" tooltip_says "3 unread messages"
tray item "$item" >item.txt || fail "the item's properties could not be read: $(cat item.txt)"
[ "$(prop IconPixmap)" = "22x22 32x32 48x48" ] && [ -n "$(prop IconPixels)" ] && [ "$(prop IconPixels)" != "$svg_pixels" ] ||
  fail "the unread pixmaps are not the dotted variant: $(prop IconPixmap) $(prop IconPixels)"
until_ok "no notification for the 3: $(cat bus.log)" grep -q ' body=3 unread ' bus.log

# Each choice, in the file it writes, and in the menu.
click() { tray click "$item" "$1" || fail "could not click \"$1\""; }
click "Mute notifications"
until_ok "muting wrote no file" grep -q '"muteNotifications": true' "$settings"
until_ok "the menu does not show the mute: $(menu_now)" sh -c "\"$KESTU_E2E_SNI_WATCHER\" menu $item | grep -qx '3 standard 1 Mute notifications'"
unread 4
until_ok "the tooltip never said 4" tooltip_says "4 unread messages"
click "Mute notifications"
until_ok "unmuting wrote no file" grep -q '"muteNotifications": false' "$settings"
unread 5
until_ok "no notification for the 5 once unmuted: $(cat bus.log)" grep -q ' body=5 unread ' bus.log
grep -q ' body=4 unread ' bus.log && fail "a muted notification was shown: $(cat bus.log)"

click "Start at login"
until_ok "no autostart entry was written" test -f "$autostart"
grep -qx 'Exec=tovra --background' "$autostart" || fail "the autostart entry: $(cat "$autostart")"
until_ok "the menu does not show the start at login" sh -c "\"$KESTU_E2E_SNI_WATCHER\" menu $item | grep -qx '4 standard 1 Start at login'"
click "Start at login"
until_ok "the autostart entry stayed" test ! -e "$autostart"

click "Keep running when the window is closed"
until_ok "keeping running wrote no file" grep -q '"keepRunning": true' "$settings"

# Closing now hides the window; the client keeps running and its notifications keep coming.
x close Tovra || fail "could not send the close request"
until_ok "the close did not hide the window" hidden
sleep 1
running || fail "the client ended at the close: $(tail -5 first.log)"
unread 6
until_ok "no notification while hidden: $(cat bus.log)" grep -q ' body=6 unread ' bus.log
until_ok "the tooltip never said 6 while hidden" tooltip_says "6 unread messages"
# A click on that notification shows the window.
id=$(grep ' body=6 unread ' bus.log | cut -d' ' -f2)
gdbus call --session --dest org.freedesktop.Notifications --object-path /org/freedesktop/Notifications \
  --method org.kestu.Test.Invoke "$id" default >/dev/null || fail "could not click the notification"
until_ok "a click on the notification did not show the hidden window" shown
x close Tovra && until_ok "the close after the notification did not hide the window" hidden
# A later start shows it again; so do the tray's icon and its menu.
later second
until_ok "a later start did not show the hidden window" shown
x close Tovra && until_ok "the second close did not hide the window" hidden
tray activate "$item" || fail "could not click the icon"
until_ok "a click on the icon did not show the window" shown
x close Tovra && until_ok "the third close did not hide the window" hidden
click "Show Tovra"
until_ok "the menu's Show Tovra did not show the window" shown

# ---- links, handed to the running client
later link "tovra://chat.html?room=7"
until_ok "the link did not open in the running client: $(cat requests.log)" grep -qx "GET /chat.html?room=7" requests.log
later web "https://127.0.0.1:$port/chat.html?room=8#m"
until_ok "the service's address did not open in the running client: $(cat requests.log)" \
  grep -qx "GET /chat.html?room=8" requests.log
for bad in "https://example.com/chat.html" "http://127.0.0.1:$port/chat.html" "file:///etc/passwd"; do
  timeout 60 "$TOVRA_RELEASE_LOOPBACK" "$bad" >bad.out 2>bad.err
  status=$?
  [ $status -eq 2 ] || fail "'$bad' ended with $status, not 2"
  [ ! -s bad.out ] && grep -q "not a Tovra link" bad.err || fail "'$bad' was refused as: $(cat bad.out bad.err)"
done
running || fail "the client ended during the links"

# ---- the tray goes with its watcher: closing ends the client again
unread 0
kill "$watcher"
wait "$watcher" 2>/dev/null
until_ok "the client did not notice the tray was gone" grep -q 'the tray icon is gone' first.log
close_client "$client"

# ---- a hidden start, shown by a later start, ended by the tray's Quit
tray serve watcher.log >watcher.err 2>&1 &
watcher=$!
pids+=($watcher)
: >requests.log
tovra background --background
client=$started
until_ok "the hidden client never loaded the chat page: $(cat requests.log)" grep -qx "GET /chat.html" requests.log
until_ok "the hidden client's item never registered: $(cat watcher.log)" grep -qx "registered org.kde.StatusNotifierItem-$client-1" watcher.log
item=org.kde.StatusNotifierItem-$client-1
sleep 1
hidden || fail "--background showed the window"
tray menu "$item" | grep -qx '5 standard 1 Keep running when the window is closed' || fail "keeping running was not remembered: $(tray menu "$item")"
# A later hidden start (at login, while it runs) leaves it hidden.
later background-again --background
sleep 1
hidden || fail "a later --background start showed the window"
later shown
until_ok "a later start did not show the window started hidden" shown
# Ctrl+W hides the window kept running as its close does.
x keys Tovra ctrl+w || fail "could not type ctrl+w"
until_ok "Ctrl+W did not hide the window kept running" hidden
running || fail "the client ended at Ctrl+W while kept running: $(tail -5 background.log)"
later shown-again
until_ok "a later start did not show the window hidden by Ctrl+W" shown
click Quit
for _ in $(seq 1 600); do running || break; sleep 0.1; done
running && fail "Quit did not end the client"
wait "$client"
status=$?
[ $status -eq 0 ] || fail "Quit ended the client with $status: $(tail -5 background.log)"

# ---- Ctrl+Q ends the client with 0 while it keeps running in the tray
tovra quit-key
client=$started
x wait Tovra 60 >/dev/null || fail "the client showed no window: $(tail -5 quit-key.log)"
until_ok "the client's item never registered: $(cat watcher.log)" grep -qx "registered org.kde.StatusNotifierItem-$client-1" watcher.log
x keys Tovra ctrl+q || fail "could not type ctrl+q"
for _ in $(seq 1 600); do running || break; sleep 0.1; done
running && fail "Ctrl+Q did not end the client kept running"
wait "$client"
status=$?
[ $status -eq 0 ] || fail "Ctrl+Q ended the client with $status: $(tail -5 quit-key.log)"

# ---- inside a Flatpak sandbox the start at login is the Background portal's, and no entry
"$KESTU_E2E_BACKGROUND_PORTAL" portal.log >portal.err 2>&1 &
pids+=($!)
until_ok "the portal stand-in did not start: $(cat portal.err)" grep -qx ready portal.log
KESTU_E2E_CA_FILE=$work/ca.pem LD_PRELOAD=$KESTU_E2E_TLS_TRUST \
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" \
  "$KESTU_E2E_DIR/tools/in_flatpak_sandbox.sh" "$TOVRA_RELEASE_LOOPBACK" >sandboxed.log 2>&1 &
client=$!
pids+=($client)
x wait Tovra 60 >/dev/null || fail "the sandboxed client showed no window: $(tail -5 sandboxed.log)"
item=org.kde.StatusNotifierItem-$client-1
until_ok "the sandboxed client's item never registered: $(cat watcher.log)" grep -qx "registered $item" watcher.log
click "Start at login"
until_ok "the portal was never asked: $(cat portal.log)" \
  grep -qx "RequestBackground autostart=true commandline=tovra --background" portal.log
until_ok "the portal's answer is not in the menu" sh -c "\"$KESTU_E2E_SNI_WATCHER\" menu $item | grep -qx '4 standard 1 Start at login'"
grep -q '"startAtLogin": true' "$settings" || fail "the portal's answer was not kept: $(cat "$settings")"
[ -e "$autostart" ] && fail "the sandboxed client wrote an autostart entry"
click "Start at login"
until_ok "the portal was not asked to stop: $(cat portal.log)" grep -q "RequestBackground autostart=false" portal.log
until_ok "the stop was not kept" grep -q '"startAtLogin": false' "$settings"
click Quit
for _ in $(seq 1 600); do running || break; sleep 0.1; done
running && fail "Quit did not end the sandboxed client"
wait "$client"
status=$?
[ $status -eq 0 ] || fail "Quit ended the sandboxed client with $status: $(tail -5 sandboxed.log)"
echo PASS
