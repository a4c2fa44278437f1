#!/usr/bin/env bash
# The real client: one top-level window "Tovra" of 1200 x 820; a window-manager close request
# ends it with status 0. Where the window was is kept once moves and resizes settle, and when
# SIGTERM (logout), SIGINT or SIGHUP ends the client, which then exits with status 0 too.
set -u
# A session bus of its own: a client on a shared one would hand its start to another test's.
if [ -z "${TOVRA_E2E_OWN_BUS:-}" ]; then
  TOVRA_E2E_OWN_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
fail() { echo "FAIL: $*"; exit 1; }
export HOME=$(mktemp -d)
trap 'rm -rf "$HOME"' EXIT
"$TOVRA_RELEASE" >"$HOME/out.log" 2>&1 &
pid=$!
info=$("$KESTU_E2E_XCLIENT" wait Tovra 60) || { kill $pid 2>/dev/null; fail "no window titled Tovra: $(cat "$HOME/out.log")"; }
size=${info#* }
[ "$size" = "1200x820" ] || { kill $pid; fail "window is $size, not 1200x820"; }
# Launchers group the window under the desktop entry whose StartupWMClass matches its WM_CLASS,
# whatever the binary is called (here the build tree's, installed it is /usr/bin/tovra).
want=$(sed -n 's/^StartupWMClass=//p' "$KESTU_E2E_DIR/../../packaging/Tovra.desktop")
wm_class=$("$KESTU_E2E_XCLIENT" class Tovra) || { kill $pid; fail "no WM_CLASS on the window"; }
[ -n "$want" ] && [ "$wm_class" = "$want $want" ] || { kill $pid; fail "WM_CLASS is \"$wm_class\", not StartupWMClass \"$want\" twice"; }
count=$("$KESTU_E2E_XCLIENT" count Tovra)
[ "$count" = "1" ] || { kill $pid; fail "$count windows titled Tovra"; }
"$KESTU_E2E_XCLIENT" close Tovra || { kill $pid; fail "could not send the close request"; }
for _ in $(seq 1 600); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
kill -0 $pid 2>/dev/null && { kill $pid; fail "still running 60 s after the close request"; }
wait $pid; status=$?
[ $status -eq 0 ] || fail "exit status $status: $(cat "$HOME/out.log")"

state=$HOME/.config/com.quenfo.tovra/window-state.json
# saved <x> <y> <width> <height>: whether the file holds that place, not maximized
saved() {
  python3 -c 'import json, sys; s = json.load(open(sys.argv[1]))
sys.exit(0 if [s["x"], s["y"], s["width"], s["height"], s["maximized"]] == [int(a) for a in sys.argv[2:]] + [False] else 1)' \
    "$state" "$@" 2>/dev/null
}
start() {
  "$TOVRA_RELEASE" >>"$HOME/out.log" 2>&1 &
  pid=$!
  "$KESTU_E2E_XCLIENT" wait Tovra 60 >/dev/null || { kill $pid 2>/dev/null; fail "no window titled Tovra: $(tail -5 "$HOME/out.log")"; }
}
# A move and resize, as a window manager's drag ends: written once it settles, with no close.
start
"$KESTU_E2E_XCLIENT" place Tovra 100 120 900 640 || { kill $pid; fail "could not place the window"; }
for _ in $(seq 1 100); do saved 100 120 900 640 && break; sleep 0.1; done
saved 100 120 900 640 || { kill $pid; fail "the settled place was not kept: $(cat "$state" 2>&1)"; }
# Each signal that ends a session's programs: the place of a moment ago is kept, before it settled.
n=0
for signal in TERM INT HUP; do
  n=$((n + 1))
  x=$((100 + 40 * n)) y=$((150 + 30 * n)) w=$((800 + 20 * n)) h=$((600 + 10 * n))
  [ $n -gt 1 ] && start
  # Put back where it was left (the window maps at its default size and is then resized, so a
  # loaded machine may show the first for a moment).
  kept=$(python3 -c 'import json, sys; s = json.load(open(sys.argv[1])); print(s["width"], s["height"])' "$state")
  for _ in $(seq 1 100); do
    got=$("$KESTU_E2E_XCLIENT" geometry Tovra)
    [ "$(echo "$got" | cut -d' ' -f3,4)" = "$kept" ] && break
    sleep 0.1
  done
  [ "$(echo "$got" | cut -d' ' -f3,4)" = "$kept" ] || { kill $pid; fail "started at $got, not at the kept place $(cat "$state")"; }
  "$KESTU_E2E_XCLIENT" place Tovra $x $y $w $h || { kill $pid; fail "could not place the window"; }
  for _ in $(seq 1 50); do [ "$("$KESTU_E2E_XCLIENT" geometry Tovra)" = "$x $y $w $h" ] && break; sleep 0.05; done
  kill -$signal $pid
  for _ in $(seq 1 600); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
  kill -0 $pid 2>/dev/null && { kill -KILL $pid; fail "still running 60 s after SIG$signal"; }
  wait $pid; status=$?
  [ $status -eq 0 ] || fail "exit status $status after SIG$signal: $(tail -5 "$HOME/out.log")"
  saved $x $y $w $h || fail "SIG$signal did not keep the place $x $y $w $h: $(cat "$state")"
done
echo PASS
