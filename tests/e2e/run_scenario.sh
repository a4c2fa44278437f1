#!/usr/bin/env bash
# Runs one scenario host: it passes when the host says PASS and also ends with status 0.
# What a scenario captured of its standard error is shown when it fails, since a program
# stopped early (by a sanitizer, say) never gets to show it itself.
out=$(mktemp)
capture=$(mktemp -d)
export KESTU_E2E_CAPTURE_DIR=$capture
show_captured() {
  for f in "$capture"/*; do [ -f "$f" ] && { echo "== captured standard error ($f):"; cat "$f"; }; done
}
# The output goes to a file that is followed while the scenario runs, never through a pipe: a
# process the scenario leaves behind (a D-Bus service its bus started, a web process) would hold
# a pipe open, and the runner would wait on it long after the verdict.
"$@" >"$out" 2>&1 &
scenario=$!
tail -n +1 -s 0.2 -f --pid="$scenario" "$out" &
follower=$!
wait "$scenario"
status=$?
wait "$follower"
verdict=0
if ! grep -qx PASS "$out"; then echo "scenario gave no PASS verdict (status $status)"; verdict=1
elif [ "$status" -ne 0 ]; then echo "scenario said PASS but ended with status $status"; verdict=1
fi
[ "$verdict" -eq 0 ] || show_captured
rm -rf "$out" "$capture"
exit "$verdict"
