#!/usr/bin/env bash
# The real client's command line: help, version and refused arguments end at once without a
# window; and a start made while the running client no longer answers (it is stopped, then
# gone, as when it shuts down) waits for it to go and then starts normally, instead of giving
# up with "did not answer".
set -u
# A session bus of its own: a client on the shared one would hand its start to another test's.
if [ -z "${TOVRA_E2E_OWN_BUS:-}" ]; then
  TOVRA_E2E_OWN_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
fail() { echo "FAIL: $* (logs in $work)"; exit 1; }
. "$KESTU_E2E_DIR/tools/client_lib.sh"
work=$(mktemp -d)
export HOME=$work/home XDG_DATA_HOME=$work/home/data XDG_CONFIG_HOME=$work/home/config XDG_CACHE_HOME=$work/home/cache
mkdir -p "$HOME"
port=$KESTU_E2E_SERVICE_PORT
pids=()
cleanup() { for p in "${pids[@]}"; do kill -CONT "$p" 2>/dev/null; kill "$p" 2>/dev/null; done; }
trap cleanup EXIT
cd "$work" || fail "no work directory"
x() { "$KESTU_E2E_XCLIENT" "$@"; }

# run <name> <args...>: the client with these arguments; its status in $status, its output in
# <name>.out and <name>.err.
run() {
  local name=$1
  shift
  timeout 60 "$TOVRA_RELEASE_LOOPBACK" "$@" >"$name.out" 2>"$name.err"
  status=$?
}

# ---- options that end at once (a client that opened a window would still run at the timeout):
# status, and which stream
run help --help
[ $status -eq 0 ] || fail "--help ended with $status: $(cat help.err)"
grep -q '^Usage:' help.out && grep -q -- '--reset-permissions' help.out && grep -q -- '--version' help.out ||
  fail "--help printed no usage: $(cat help.out)"
run short -h
[ $status -eq 0 ] && cmp -s help.out short.out || fail "-h is not --help (status $status)"
run version --version
[ $status -eq 0 ] && [ "$(cat version.out)" = "Tovra $TOVRA_PACKAGE_VERSION" ] ||
  fail "--version: status $status, printed '$(cat version.out)'"
for bad in --bogus -x extra; do
  run bad "$bad"
  [ $status -eq 2 ] || fail "'$bad' ended with $status, not 2"
  [ -s bad.err ] && [ ! -s bad.out ] || fail "'$bad' wrote its message to the wrong stream: $(cat bad.out bad.err)"
  grep -q -- "$bad" bad.err || fail "the message for '$bad' does not name it: $(cat bad.err)"
done

# ---- a start while the running client does not answer
# Windows are told apart by title: one of an earlier test on this display must be gone first.
for _ in $(seq 1 100); do [ "$(x count Tovra)" = 0 ] && break; sleep 0.1; done
[ "$(x count Tovra)" = 0 ] || fail "a window titled Tovra of an earlier test is still open"
"$KESTU_E2E_DIR/tools/make_certs.sh" . "Kestu e2e CA" || fail "could not make the certificates"
serve_https "$KESTU_E2E_DIR/tools/demo"
start() {
  KESTU_E2E_CA_FILE=$work/ca.pem LD_PRELOAD=$KESTU_E2E_TLS_TRUST \
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" \
    "$TOVRA_RELEASE_LOOPBACK" >"$1.log" 2>&1 &
}
start first
first=$!
pids+=("$first")
x wait Tovra 60 >/dev/null || fail "the first client showed no window: $(tail -5 first.log)"
# Stopped, it keeps its bus name and its lock but answers nothing, as a client does whose loop
# has ended while it is still on its way out.
kill -STOP "$first"
start second
second=$!
pids+=("$second")
sleep 2
kill -0 "$second" 2>/dev/null || { wait "$second"; fail "the second start gave up at once ($?): $(cat second.log)"; }
kill -KILL "$first"
wait "$first" 2>/dev/null
for _ in $(seq 1 600); do
  [ "$(x count Tovra)" = 1 ] && break
  kill -0 "$second" 2>/dev/null || { wait "$second"; fail "the second start ended ($?) instead of starting: $(cat second.log)"; }
  sleep 0.1
done
[ "$(x count Tovra)" = 1 ] || fail "the second start showed no window: $(tail -5 second.log)"
close_client "$second"
echo PASS
