#!/usr/bin/env bash
# Runs one scenario host: it passes when the host says PASS and also ends with status 0.
out=$(mktemp)
"$@" 2>&1 | tee "$out"
status=${PIPESTATUS[0]}
if ! grep -qx PASS "$out"; then echo "scenario gave no PASS verdict (status $status)"; rm -f "$out"; exit 1; fi
rm -f "$out"
[ "$status" -eq 0 ] || { echo "scenario said PASS but ended with status $status"; exit 1; }
