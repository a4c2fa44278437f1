#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (unit and end-to-end) under a
# virtual display and a private D-Bus session bus; then runs them again in sanitizer builds:
# AddressSanitizer with UndefinedBehaviorSanitizer (every test), ThreadSanitizer (unit tests).
#   scripts/test.sh                       all of it
#   KESTU_TEST_SANITIZERS=0 scripts/test.sh   the normal build only
#   scripts/test.sh -R e2e                extra arguments go to every ctest run
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"

if [ -f "$root/tests/e2e/webdriver/package.json" ]; then
  (cd "$root/tests/e2e/webdriver" && npm ci --no-audit --no-fund --loglevel=error)
fi

# suite <build dir> <sanitizers> <target> [ctest arguments...]
# Test trees keep line tables only: enough for every report, and far less to compile. The
# benchmarks' tiny run checks their answers in the normal tree; the sanitizer trees skip them.
# They are built from few large compiler runs (unity batches) and linked with lld if present:
# a full build is what a test run does, and it costs far less so.
suite() {
  local build=$1 sanitize=$2 target=$3 bench=ON linker=
  shift 3
  [ -n "$sanitize" ] && bench=OFF
  command -v ld.lld >/dev/null && linker=lld
  echo "== tests in $build${sanitize:+ (sanitizers: $sanitize)}"
  cmake -S "$root" -B "$build" -G Ninja -DKESTU_SANITIZE="$sanitize" -DKESTU_DEBUG_INFO=lines \
    -DKESTU_BUILD_BENCH="$bench" -DKESTU_UNITY_BUILD="${KESTU_UNITY_BUILD:-ON}" -DKESTU_LINKER="$linker" >/dev/null
  cmake --build "$build" -j "$(nproc)" --target "$target"
  # One display and one session bus for the whole run, as a desktop session would have.
  (cd "$build" && xvfb-run -a -s "-screen 0 1920x1080x24" \
    dbus-run-session -- ctest --output-on-failure -j "${KESTU_TEST_JOBS:-4}" "$@")
}

suite "${BUILD_DIR:-$root/build}" "${KESTU_SANITIZE:-}" all "$@"
if [ "${KESTU_TEST_SANITIZERS:-1}" = 1 ] && [ -z "${KESTU_SANITIZE:-}" ]; then
  suite "$root/build-asan" "address;undefined" all "$@"
  # ThreadSanitizer runs the unit tests only, so it builds only them.
  suite "$root/build-tsan" "thread" kestu_unit_tests -L unit "$@"
fi

# Fuzz targets (clang 19, in build-fuzz/): a few seconds each after replaying their seeds and
# earlier findings, so an input that once broke a promise fails the run again.
if [ "${KESTU_TEST_FUZZ:-1}" = 1 ] && [ -z "${KESTU_SANITIZE:-}" ]; then
  echo "== fuzz targets"
  FUZZ_JOBS=${FUZZ_JOBS:-2} "$root/fuzz/run" "${KESTU_FUZZ_SECONDS:-3}"
fi
