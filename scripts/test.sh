#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (unit and end-to-end) under a
# virtual display and a private D-Bus session bus; then runs them again in sanitizer builds:
# AddressSanitizer with UndefinedBehaviorSanitizer (every test), ThreadSanitizer (unit tests).
#   scripts/test.sh                       all of it
#   KESTU_TEST_SANITIZERS=0 scripts/test.sh   the normal build only
#   scripts/test.sh -R e2e                extra arguments go to every ctest run
# A run that selects no test fails (a filter with a typo must not pass). Only a later tree that
# a filter leaves empty while the first tree ran tests is skipped, with a line that says so:
# the ThreadSanitizer tree runs unit tests only, and the sanitizer trees have no package or
# clang check, so "-R e2e" or "-R clang" legitimately selects nothing there.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# Fuzz adds clang 19, which the clang check among the unit tests needs as well.
"$root/scripts/setup.sh" fuzz

if [ -f "$root/tests/e2e/webdriver/package.json" ]; then
  (cd "$root/tests/e2e/webdriver" && npm ci --no-audit --no-fund --loglevel=error)
fi

# suite <build dir> <sanitizers> <target> <may be empty: 0|1> [ctest arguments...]
# Test trees keep line tables only: enough for every report, and far less to compile. The
# benchmarks' tiny run checks their answers in the normal tree; the sanitizer trees skip them.
# They are built from few large compiler runs (unity batches) and linked with lld if present:
# a full build is what a test run does, and it costs far less so.
suite() {
  local build=$1 sanitize=$2 target=$3 may_be_empty=$4 bench=ON linker=
  shift 4
  [ -n "$sanitize" ] && bench=OFF
  command -v ld.lld >/dev/null && linker=lld
  echo "== tests in $build${sanitize:+ (sanitizers: $sanitize)}"
  cmake -S "$root" -B "$build" -G Ninja -DKESTU_SANITIZE="$sanitize" -DKESTU_DEBUG_INFO=lines \
    -DKESTU_BUILD_BENCH="$bench" -DKESTU_UNITY_BUILD="${KESTU_UNITY_BUILD:-ON}" -DKESTU_LINKER="$linker" >/dev/null
  cmake --build "$build" -j "$(nproc)" --target "$target"
  if [ "$may_be_empty" = 1 ] && [ "$(cd "$build" && ctest -N "$@" | sed -n 's/^Total Tests: //p')" = 0 ]; then
    echo "== skipped $build: its tests and the arguments ($*) select none of them"
    return 0
  fi
  # One display and one session bus for the whole run, as a desktop session would have.
  (cd "$build" && xvfb-run -a -s "-screen 0 1920x1080x24" \
    dbus-run-session -- ctest --no-tests=error --output-on-failure -j "${KESTU_TEST_JOBS:-4}" "$@")
}

suite "${BUILD_DIR:-$root/build}" "${KESTU_SANITIZE:-}" all 0 "$@"
if [ "${KESTU_TEST_SANITIZERS:-1}" = 1 ] && [ -z "${KESTU_SANITIZE:-}" ]; then
  suite "$root/build-asan" "address;undefined" all 1 "$@"
  # ThreadSanitizer runs the unit tests only, so it builds only them.
  suite "$root/build-tsan" "thread" kestu_unit_tests 1 -L unit "$@"
fi

# Fuzz targets (clang 19, in build-fuzz/): a few seconds each after replaying their seeds and
# earlier findings, so an input that once broke a promise fails the run again.
if [ "${KESTU_TEST_FUZZ:-1}" = 1 ] && [ -z "${KESTU_SANITIZE:-}" ]; then
  echo "== fuzz targets"
  FUZZ_JOBS=${FUZZ_JOBS:-2} "$root/fuzz/run" "${KESTU_FUZZ_SECONDS:-3}"
fi
