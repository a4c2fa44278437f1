#!/usr/bin/env bash
# The real client: one top-level window "Tovra" of 1200 x 820; a window-manager close request
# ends it with status 0.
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
echo PASS
