#!/usr/bin/env bash
# The real client under a real window manager (openbox): a window kept maximized reopens
# maximized, and un-maximizing it, as a pager or a taskbar asks the window manager to, puts it
# back at the normal place kept with it, not at the default 1200 x 820. Ended (SIGTERM, as at
# logout) while maximized, the file still holds that normal place; ended after, the same, not
# maximized. The window manager puts the
# window into a frame of its own, so it is found by its name anywhere in the tree (xwininfo).
set -u
# A display of its own, since the window manager takes over every window on its display, and a
# session bus of its own: a client on a shared one would hand its start to another test's.
if [ -z "${TOVRA_E2E_OWN_DISPLAY:-}" ]; then
  TOVRA_E2E_OWN_DISPLAY=1 exec xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session -- bash "$0" "$@"
fi
fail() { echo "FAIL: $*"; [ -f "$HOME/out.log" ] && tail -20 "$HOME/out.log"; exit 1; }
for tool in openbox xprop xwininfo; do command -v $tool >/dev/null || fail "$tool is missing (scripts/setup.sh installs it)"; done
export HOME=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  rm -rf "$HOME"
}
trap cleanup EXIT

openbox --sm-disable >"$HOME/openbox.log" 2>&1 &
pids+=($!)
# The window manager is there once it owns the screen's manager selection.
python3 - <<'EOF' || fail "openbox did not take the screen: $(cat "$HOME/openbox.log")"
import subprocess, sys, time
for _ in range(100):
    if "_NET_SUPPORTING_WM_CHECK(WINDOW)" in subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"],
                                                          capture_output=True, text=True).stdout:
        sys.exit(0)
    time.sleep(0.1)
sys.exit(1)
EOF

state=$HOME/.config/com.quenfo.tovra/window-state.json
mkdir -p "$(dirname "$state")"
echo '{"x": 130, "y": 90, "width": 1000, "height": 700, "maximized": true}' >"$state"
# geometry: "<x> <y> <width> <height>" of the window's own area in root coordinates, inside
# openbox's frame (nothing when there is no such window)
geometry() {
  xwininfo -name Tovra 2>/dev/null | awk -F: '/Absolute upper-left X/ {x = $2} /Absolute upper-left Y/ {y = $2}
    /^ *Width/ {w = $2} /^ *Height/ {h = $2} END {if (w) print x + 0, y + 0, w + 0, h + 0}'
}
size() { geometry | cut -d' ' -f3,4; }
# kept <x> <y> <width> <height> <maximized>: whether the file holds that
kept() {
  python3 -c 'import json, sys; s = json.load(open(sys.argv[1]))
sys.exit(0 if [s["x"], s["y"], s["width"], s["height"], s["maximized"]] == [int(a) for a in sys.argv[2:6]] + [sys.argv[6] == "true"] else 1)' \
    "$state" "$@" 2>/dev/null
}
# Starts the client and waits until the window manager has maximized its window.
start() {
  "$TOVRA_RELEASE" >>"$HOME/out.log" 2>&1 &
  pid=$!
  pids+=($pid)
  for _ in $(seq 1 600); do [ -n "$(geometry)" ] && break; sleep 0.1; done
  [ -n "$(geometry)" ] || fail "no window titled Tovra"
  for _ in $(seq 1 100); do [ "$(size | cut -d' ' -f1)" -ge 1800 ] && break; sleep 0.1; done
  [ "$(size | cut -d' ' -f1)" -ge 1800 ] || fail "not maximized: $(geometry)"
  # As a user would, a moment later: whatever the start still had queued has come in.
  sleep 1
}
# Ends it as a logout does, which keeps the window's state.
end() {
  kill -TERM $pid
  for _ in $(seq 1 600); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
  kill -0 $pid 2>/dev/null && fail "still running 60 s after SIGTERM"
  wait $pid; status=$?
  [ $status -eq 0 ] || fail "exit status $status"
}

# The default size the window had for a moment before the kept one is not taken for it.
start
end
kept 130 90 1000 700 true || fail "kept $(cat "$state") while maximized, not the normal place 130, 90, 1000 x 700"

start

"$KESTU_E2E_XCLIENT" unmaximize Tovra || fail "could not send the un-maximize request"
for _ in $(seq 1 50); do [ "$(size)" = "1000 700" ] && break; sleep 0.1; done
# Settled: nothing of the client's may put another size over it a moment later.
sleep 1
got=$(geometry)
[ "$(size)" = "1000 700" ] || fail "un-maximized to $got, not to the kept 1000 x 700"
# openbox puts the frame where the client asked, so the window's own area is below and right
# of 130, 90 by the frame's border and title bar: a few pixels, never more than a title bar.
read -r x y _ <<<"$got"
[ "$x" -ge 130 ] && [ "$x" -le 140 ] && [ "$y" -ge 90 ] && [ "$y" -le 140 ] ||
  fail "un-maximized at $got, not at the kept place 130, 90"

end
kept 130 90 1000 700 false || fail "kept $(cat "$state"), not 130, 90, 1000 x 700, not maximized"
echo PASS
