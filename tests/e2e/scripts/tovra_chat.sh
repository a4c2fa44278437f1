#!/usr/bin/env bash
# The client built for the loopback test service: its start page hands the window to
# https://127.0.0.1:<port>/chat.html, whose certificate comes from a CA made here and trusted
# for this run only, and that page finds the bridge. Then a user's clicks on the chat page
# (XTest): links and pop-ups that leave the service reach the desktop's handler (a recording
# program first on PATH) once each while the chat stays; the page's own pop-up opens in-app;
# window.close() leaves the client running.
set -u
# A session bus of its own: a client on a shared one would hand its start to another test's.
if [ -z "${TOVRA_E2E_OWN_BUS:-}" ]; then
  TOVRA_E2E_OWN_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
# On failure the work directory (logs, certificates) is kept and named.
fail() { echo "FAIL: $* (logs in $work)"; exit 1; }
. "$KESTU_E2E_DIR/tools/client_lib.sh"
begin_work
export HOME=$work/home
mkdir -p "$HOME"

# A CA and a certificate for 127.0.0.1 signed by it.
"$KESTU_E2E_DIR/tools/make_certs.sh" . "Kestu e2e CA" || fail "could not make the certificates"

serve_https "$KESTU_E2E_DIR/pages/bridge/service" --notes notes.log

# Without the test CA the client must refuse the service: the handshake fails, no page loads.
"$TOVRA_RELEASE_LOOPBACK" >untrusted.log 2>&1 &
untrusted=$!
pids+=($untrusted)
for _ in $(seq 1 600); do
  grep -q "^TLS-FAIL" requests.log 2>/dev/null && break
  kill -0 $untrusted 2>/dev/null || fail "the client ended early: $(cat untrusted.log)"
  sleep 0.1
done
grep -q "^TLS-FAIL" requests.log 2>/dev/null || fail "the client without the test CA never refused the service"
kill $untrusted; wait $untrusted 2>/dev/null
grep -q "^GET " requests.log && fail "a client without the test CA fetched: $(cat requests.log)"
: >requests.log

# The desktop's URL handler, as the client finds it: writes each argument on a line, then "--".
mkdir -p "$work/bin"
printf '#!/bin/sh\nfor a in "$@"; do printf "%%s\\n" "$a" >> "%s"; done\necho -- >> "%s"\n' \
  "$work/launched" "$work/launched" >"$work/bin/xdg-open"
chmod +x "$work/bin/xdg-open"
: >"$work/launched"

# The sanitizer runtime need not come first: the trust library is loaded ahead of it.
PATH="$work/bin:$PATH" KESTU_E2E_CA_FILE=$work/ca.pem LD_PRELOAD=$KESTU_E2E_TLS_TRUST \
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" \
  "$TOVRA_RELEASE_LOOPBACK" >client.log 2>&1 &
client=$!
pids+=($client)

for _ in $(seq 1 600); do
  [ -f report.json ] && break
  kill -0 $client 2>/dev/null || fail "the client ended early: $(cat client.log)"
  sleep 0.1
done
[ -f report.json ] || fail "the chat page never reported; service saw: $(cat requests.log 2>/dev/null); client: $(tail -5 client.log)"

report=$(cat report.json)
python3 - "$report" "$port" <<'PY' || fail "the chat page found: $report"
import json, sys
r = json.loads(sys.argv[1])
want = {"url": f"https://127.0.0.1:{sys.argv[2]}/chat.html", "isKestu": True, "invoke": True,
        "window": "main", "webview": "main", "api": True}
sys.exit(0 if r == want else 1)
PY
grep -qx "GET /chat.html" requests.log || fail "the service saw no GET /chat.html: $(cat requests.log)"

# Waits (the limit only names what never came) until the command succeeds.
wait_for() {
  local what=$1
  shift
  for _ in $(seq 1 600); do "$@" && return 0; kill -0 $client 2>/dev/null || fail "the client ended: $what"; sleep 0.1; done
  fail "gave up waiting: $what; notes: $(tr '\n' '|' <notes.log); launched: $(tr '\n' ' ' <"$work/launched")"
}
launched_count() { [ "$(grep -c -x -- -- "$work/launched")" -eq "$1" ]; }
noted() { grep -qxF -- "$1" notes.log 2>/dev/null; }
tovra_windows() { [ "$("$KESTU_E2E_XCLIENT" count Tovra)" -eq "$1" ]; }
# Row i of the chat page's test rows, inside the window.
click_row() { "$KESTU_E2E_XCLIENT" click Tovra 150 $((120 + 60 * $1)) "${@:2}" || fail "could not click row $1"; }
pings=0
# The chat page is still there and answering (its ping button notes the next number).
still_chat() {
  pings=$((pings + 1))
  click_row 5
  wait_for "the chat page answering ping $pings after $1" noted "ping $pings"
}

wait_for "the chat page noting its load" noted "loaded /chat.html"
click_row 0
wait_for "the _blank link handed on" launched_count 1
still_chat "the _blank link"
click_row 1 1 ctrl
wait_for "the Ctrl-click handed on" launched_count 2
still_chat "the Ctrl-click"
click_row 2 2
wait_for "the middle click handed on" launched_count 3
still_chat "the middle click"
click_row 3
wait_for "window.open to another origin handed on" launched_count 4
still_chat "window.open to another origin"
click_row 4
wait_for "the plain link to another origin handed on" launched_count 5
still_chat "the plain link to another origin"

# The page's own call: refused to the page as the access table says.
click_row 6
wait_for "open_url answered" grep -q "^open_url " notes.log
noted "open_url refused: Command plugin:opener|open_url not allowed by ACL" ||
  fail "open_url from the chat page: $(grep '^open_url ' notes.log)"

# A pop-up of the service's own origin opens in the client, knows its opener, and may close.
click_row 7
wait_for "the pop-up noting its opener" grep -q "^popup opener " notes.log
noted "popup opener https://127.0.0.1:$port/chat.html" || fail "the pop-up's opener: $(grep '^popup ' notes.log)"
wait_for "the pop-up closing itself" tovra_windows 1

# window.close() on the chat page leaves the client and the chat as they are.
click_row 8
wait_for "the chat page calling window.close()" noted "close called"
still_chat "window.close()"
tovra_windows 1 || fail "window.close() changed the windows: $("$KESTU_E2E_XCLIENT" count Tovra)"

# A link within the service's origin navigates the view.
click_row 9
wait_for "the same-origin link loading in the view" noted "loaded /chat.html?same"

expected=$'https://example.org/blank\n--\nhttps://example.org/ctrl\n--\nhttps://example.org/middle\n--\nhttps://example.org/popup\n--\nhttps://example.org/plain\n--'
launched=$(cat "$work/launched")
# The refused open_url of the page itself is handed on too, as the page's user asked for it.
[ "$launched" = "$expected"$'\nhttps://example.org/direct\n--' ] ||
  fail "the handler was started with: $(tr '\n' ' ' <"$work/launched")"
[ "$(grep -c '^loaded ' notes.log)" -eq 2 ] || fail "the chat page loaded other than twice: $(tr '\n' '|' <notes.log)"

close_client $client
cleanup
rm -rf "$work"
echo PASS
