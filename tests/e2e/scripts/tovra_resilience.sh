#!/usr/bin/env bash
# The real client when things go wrong, against the loopback stand-in of the service
# (tools/https_server.py with the demo page, tools/demo): through WebKitWebDriver
# (webdriver/resilience.js) the service stopped, started, with an untrusted certificate, and
# the web process killed; then on its own: a second start, the window's place across a
# restart, a damaged state file, and what the page stored surviving a restart.
set -u
# A session bus of its own: a client on the shared one would hand its start to another test's.
if [ -z "${TOVRA_E2E_OWN_BUS:-}" ]; then
  TOVRA_E2E_OWN_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
fail() { echo "FAIL: $* (logs in $work)"; exit 1; }
here=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
export HOME=$work/home XDG_DATA_HOME=$work/home/data XDG_CONFIG_HOME=$work/home/config
mkdir -p "$HOME"
port=$KESTU_E2E_SERVICE_PORT
state_file=$XDG_CONFIG_HOME/com.quenfo.tovra/window-state.json
pids=()
driver_pid=
cleanup() {
  if [ -n "$driver_pid" ]; then
    for child in $(pgrep -P "$driver_pid"); do kill "$child" 2>/dev/null; done
    kill "$driver_pid" 2>/dev/null
  fi
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
}
trap cleanup EXIT
driver_bin=${WEBKIT_WEBDRIVER:-/usr/bin/WebKitWebDriver}
[ -x "$driver_bin" ] || fail "no WebKitWebDriver at $driver_bin (package webkit2gtk-driver)"
if [ ! -d "$here/webdriver/node_modules/selenium-webdriver" ]; then
  (cd "$here/webdriver" && npm ci --no-audit --no-fund --loglevel=error) >/dev/null 2>&1 ||
    fail "selenium-webdriver is not installed and npm ci failed"
fi

"$here/tools/make_certs.sh" "$work/good" "Tovra e2e CA" || fail "could not make the trusted certificates"
"$here/tools/make_certs.sh" "$work/bad" "Someone else's CA" || fail "could not make the untrusted certificates"

# The client as the driver starts it: trusting the test CA only, through the preloaded library.
cat >"$work/client.sh" <<SH
#!/bin/sh
export KESTU_E2E_CA_FILE="$work/good/ca.pem" LD_PRELOAD="$KESTU_E2E_TLS_TRUST"
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
exec "$TOVRA_RELEASE_LOOPBACK" >>"$work/client.log" 2>&1
SH
chmod +x "$work/client.sh"
# The same with a home of its own: nothing of the service's page is in its cache.
{ echo '#!/bin/sh'; echo "export HOME=\"$work/fresh\" XDG_DATA_HOME=\"$work/fresh/data\" XDG_CACHE_HOME=\"$work/fresh/cache\""
  echo "exec \"$work/client.sh\""; } >"$work/fresh.sh"
chmod +x "$work/fresh.sh"

# 1. Through the driver.
for _ in 1 2 3; do
  dport=$(python3 -c "import socket; s=socket.socket(); s.bind(('127.0.0.1', 0)); print(s.getsockname()[1])")
  KESTU_WEBVIEW_AUTOMATION=true "$driver_bin" --host=127.0.0.1 --port="$dport" >>"$work/driver.log" 2>&1 &
  driver_pid=$!
  for _ in $(seq 1 600); do
    (exec 3<>"/dev/tcp/127.0.0.1/$dport") 2>/dev/null && break 2
    kill -0 "$driver_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill "$driver_pid" 2>/dev/null; wait "$driver_pid" 2>/dev/null; driver_pid=
done
[ -n "$driver_pid" ] || fail "WebKitWebDriver did not listen: $(tail -5 "$work/driver.log")"
out=$(node "$here/webdriver/resilience.js" "http://127.0.0.1:$dport" "$driver_pid" "$work/client.sh" "$work/fresh.sh" \
  "$work" "$port" \
  "$work/good" "$work/bad" "$here/tools/demo" 2>&1)
echo "$out" | sed 's/^/driver: /'
[ "$(echo "$out" | tail -n 1)" = PASS ] || fail "driver: $(echo "$out" | tail -n 1); client: $(tail -5 "$work/client.log")"
kill "$driver_pid" 2>/dev/null; wait "$driver_pid" 2>/dev/null; driver_pid=

# 2. On its own, with the service up.
python3 "$here/tools/https_server.py" --dir "$here/tools/demo" --port "$port" --cert "$work/good/cert.pem" \
  --key "$work/good/key.pem" --log "$work/requests.log" --report "$work/report.json" >"$work/server.log" 2>&1 &
pids+=($!)
client=
start_client() {
  rm -f "$work/report.json"
  KESTU_E2E_CA_FILE=$work/good/ca.pem LD_PRELOAD=$KESTU_E2E_TLS_TRUST \
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" \
    "$TOVRA_RELEASE_LOOPBACK" >"$work/$1.log" 2>&1 &
  client=$!
  pids+=($client)
  "$KESTU_E2E_XCLIENT" wait Tovra 60 >/dev/null || fail "$1: no window titled Tovra: $(tail -5 "$work/$1.log")"
}
report() {
  for _ in $(seq 1 600); do
    [ -f "$work/report.json" ] && { cat "$work/report.json"; return 0; }
    kill -0 "$client" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}
close_client() {
  "$KESTU_E2E_XCLIENT" close Tovra || fail "$1: could not send the close request"
  for _ in $(seq 1 600); do kill -0 "$client" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$client" 2>/dev/null && fail "$1: still running 60 s after the close request"
  wait "$client"; local status=$?
  [ $status -eq 0 ] || fail "$1: exit status $status: $(tail -5 "$work/$1.log")"
}
visits() { python3 -c "import json,sys; r=json.loads(sys.argv[1]); print(r['visits'], r['cookie'])" "$1"; }

start_client first
first=$(report) || fail "the demo page never reported: $(tail -5 "$work/first.log")"
read -r first_visits _ <<<"$(visits "$first")"

# A second start hands itself to the running client: it ends with 0, the first window comes forward.
"$KESTU_E2E_XCLIENT" unfocus Tovra || fail "could not take the focus away"
"$TOVRA_RELEASE_LOOPBACK" >"$work/second.log" 2>&1 &
second=$!
pids+=($second)
for _ in $(seq 1 600); do kill -0 $second 2>/dev/null || break; sleep 0.1; done
kill -0 $second 2>/dev/null && fail "the second start still runs after 60 s"
wait $second; status=$?
[ $status -eq 0 ] || fail "the second start ended with $status: $(cat "$work/second.log")"
"$KESTU_E2E_XCLIENT" focused Tovra 30 || fail "the running window was not brought forward"
[ "$("$KESTU_E2E_XCLIENT" count Tovra)" = 1 ] || fail "a second window appeared"
kill -0 "$client" 2>/dev/null || fail "the first client ended"

# Where the user leaves the window is where it opens next time.
"$KESTU_E2E_XCLIENT" place Tovra 130 90 1000 700 || fail "could not move the window"
for _ in $(seq 1 300); do
  [ "$("$KESTU_E2E_XCLIENT" geometry Tovra)" = "130 90 1000 700" ] && break
  sleep 0.1
done
[ "$("$KESTU_E2E_XCLIENT" geometry Tovra)" = "130 90 1000 700" ] || fail "the window did not move: $("$KESTU_E2E_XCLIENT" geometry Tovra)"
close_client first
[ -f "$state_file" ] || fail "no window state was saved"

start_client again
for _ in $(seq 1 300); do
  [ "$("$KESTU_E2E_XCLIENT" geometry Tovra)" = "130 90 1000 700" ] && break
  sleep 0.1
done
geometry=$("$KESTU_E2E_XCLIENT" geometry Tovra)
[ "$geometry" = "130 90 1000 700" ] || fail "reopened at $geometry, saved $(cat "$state_file")"
# What the page stored is still there.
again=$(report) || fail "the demo page never reported after the restart"
read -r again_visits again_cookie <<<"$(visits "$again")"
[ "$again_visits" = $((first_visits + 1)) ] || fail "localStorage lost: $first then $again"
[ "$again_cookie" = "$first_visits" ] || fail "cookie lost: $first then $again"
close_client again

# A damaged state file: the configured size and a warning.
head -c 700 /dev/urandom >"$state_file"
start_client damaged
geometry=$("$KESTU_E2E_XCLIENT" geometry Tovra)
[ "${geometry#* * }" = "1200 820" ] || fail "with a damaged state file the window is $geometry"
for _ in $(seq 1 300); do grep -q "window state ignored" "$work/damaged.log" && break; sleep 0.1; done
grep -q "window state ignored" "$work/damaged.log" ||
  fail "no warning about the damaged state: $(cat "$work/damaged.log"); the client $(kill -0 "$client" 2>/dev/null && echo runs || echo ended)"
close_client damaged

# With no session bus, the data directory's lock keeps a second client out, with a message.
nobus="unix:path=$work/no-bus"
DBUS_SESSION_BUS_ADDRESS=$nobus "$TOVRA_RELEASE_LOOPBACK" >"$work/nobus-first.log" 2>&1 &
client=$!
pids+=($client)
"$KESTU_E2E_XCLIENT" wait Tovra 60 >/dev/null || fail "no window without a session bus: $(tail -5 "$work/nobus-first.log")"
DBUS_SESSION_BUS_ADDRESS=$nobus "$TOVRA_RELEASE_LOOPBACK" >"$work/nobus-second.log" 2>&1 &
second=$!
pids+=($second)
for _ in $(seq 1 600); do kill -0 $second 2>/dev/null || break; sleep 0.1; done
kill -0 $second 2>/dev/null && fail "a second client without a session bus still runs after 60 s"
wait $second; status=$?
[ $status -eq 1 ] || fail "a second client without a session bus ended with $status: $(cat "$work/nobus-second.log")"
grep -q "already running: its data directory .* is in use" "$work/nobus-second.log" ||
  fail "no clear message for the second client: $(cat "$work/nobus-second.log")"
[ "$("$KESTU_E2E_XCLIENT" count Tovra)" = 1 ] || fail "a second window appeared without a session bus"
close_client nobus-first

# A sanitizer build reports into the clients' logs without changing their exit status.
if grep -lE "ERROR: (Address|Thread|Leak)Sanitizer|runtime error:" "$work"/*.log; then
  fail "sanitizer report: $(grep -h -m1 -A8 -E "Sanitizer|runtime error:" "$work"/*.log)"
fi
cleanup
rm -rf "$work"
echo PASS
