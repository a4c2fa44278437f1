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
"$@" 2>&1 | tee "$out"
status=${PIPESTATUS[0]}
verdict=0
if ! grep -qx PASS "$out"; then echo "scenario gave no PASS verdict (status $status)"; verdict=1
elif [ "$status" -ne 0 ]; then echo "scenario said PASS but ended with status $status"; verdict=1
fi
[ "$verdict" -eq 0 ] || show_captured
rm -rf "$out" "$capture"
exit "$verdict"
