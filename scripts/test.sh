#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (unit and end-to-end) under a
# virtual display and a private D-Bus session bus.
#   scripts/test.sh                 normal build in build/
#   KESTU_SANITIZE='address;undefined' BUILD_DIR=build-asan scripts/test.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"

build=${BUILD_DIR:-$root/build}
cmake -S "$root" -B "$build" -G Ninja -DKESTU_SANITIZE="${KESTU_SANITIZE:-}" >/dev/null
cmake --build "$build" -j "$(nproc)"

if [ -f "$root/tests/e2e/webdriver/package.json" ]; then
  (cd "$root/tests/e2e/webdriver" && npm ci --no-audit --no-fund --loglevel=error)
fi

cd "$build"
# One display and one session bus for the whole run, as a desktop session would have.
exec xvfb-run -a -s "-screen 0 1920x1080x24" \
  dbus-run-session -- ctest --output-on-failure -j "${KESTU_TEST_JOBS:-4}" "$@"
