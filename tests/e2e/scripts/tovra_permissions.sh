#!/usr/bin/env bash
# The real client against the loopback https chat service (pages/permissions), with WebKit's fake
# media devices: what it asks and keeps about microphone, camera and screen. An answer is kept
# for the kinds asked only; a question closed without an answer keeps nothing; a request made
# while its web view's question is open gets no second question; screen sharing is asked every
# time and never kept; a reset asked for while the client runs is done by the client.
set -u
fail() { echo "FAIL: $* (logs in $work)"; exit 1; }
. "$KESTU_E2E_DIR/tools/client_lib.sh"
begin_work
client_home
origin=https://127.0.0.1:$port
answers=$XDG_DATA_HOME/com.quenfo.tovra/site-permissions
x() { "$KESTU_E2E_XCLIENT" "$@"; }

report() { until_ok "the page never reported \"$1\"" test -f "report.json.$1"; r=$(cat "report.json.$1"); }
result() { python3 -c "import json,sys; print(json.loads(sys.argv[1])['result'])" "$1"; }
kept() { cat "$answers" 2>/dev/null; }
# question: the one open permission question, once it shows
question() { until_ok "$1 showed no question" x wait "Permission request" 1; }

"$KESTU_E2E_DIR/tools/make_certs.sh" . "Kestu e2e CA" || fail "could not make the certificates"
mkdir site && cp "$KESTU_E2E_DIR"/pages/permissions/* site/
serve_https site

KESTU_E2E_CA_FILE=$work/ca.pem LD_PRELOAD="$KESTU_E2E_TLS_TRUST:$KESTU_E2E_MEDIA_SHIM" \
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" \
  "$TOVRA_RELEASE_LOOPBACK" >>client.log 2>&1 &
client=$!
pids+=($client)
until_ok "the window never showed: $(tail -5 client.log)" x wait Tovra 1

# Microphone and camera in one request, the question closed with Escape: denied, nothing kept.
question "getUserMedia for both kinds"
x key "Permission request" Escape || fail "could not press Escape"
report both-closed
[ "$(result "$r")" = NotAllowedError ] || fail "the closed question: $r"
[ -z "$(kept)" ] || fail "the closed question kept: $(kept)"

# Two camera requests at once: one question at a time (WebKit holds the second back until the
# first is decided; the client would deny one that came while a question is open), and the
# allowed camera then answers the second without a question.
question "getUserMedia for the camera"
sleep 1
[ "$(x count "Permission request")" = 1 ] || fail "$(x count "Permission request") questions open at once"
x key "Permission request" alt+a || fail "could not allow the camera"
report camera-first
[ "$(result "$r")" = granted ] || fail "the allowed camera: $r"
report camera-second
[ "$(result "$r")" = granted ] || fail "the second camera request: $r"
[ "$(kept)" = "allow camera $origin" ] || fail "kept after the questions so far: $(kept)"

# Screen sharing: allowed once, asked again the next time, and never kept.
report ready-for-screen
x click Tovra 100 60 || fail "could not click the share button"
question "the first getDisplayMedia"
x key "Permission request" alt+a || fail "could not allow sharing the screen"
report screen-1
[ "$(result "$r")" = granted ] || fail "the allowed screen: $r"
until_ok "the answered question stayed" test "$(x count "Permission request")" = 0
x click Tovra 100 60 || fail "could not click the share button again"
question "the second getDisplayMedia (an allowed screen must be asked about again)"
x key "Permission request" alt+d || fail "could not deny sharing the screen"
report screen-2
[ "$(result "$r")" = NotAllowedError ] || fail "the denied screen: $r"
[ "$(kept)" = "allow camera $origin" ] || fail "kept after sharing the screen: $(kept)"

# --reset-permissions while the client runs: the running client forgets, and does not write the
# old answers back with its next one. (Within this page WebKit itself keeps the camera it was
# given, so the kept answer shows in the file, not in a new camera question.)
"$TOVRA_RELEASE_LOOPBACK" --reset-permissions >reset.log 2>&1 || fail "--reset-permissions failed: $(cat reset.log)"
[ -z "$(kept)" ] || fail "the reset kept: $(kept)"
x click Tovra 100 190 || fail "could not click the microphone button"
question "getUserMedia for the microphone after the reset"
x key "Permission request" alt+d || fail "could not deny the microphone"
report microphone
[ "$(result "$r")" = NotAllowedError ] || fail "the denied microphone: $r"
[ "$(kept)" = "deny microphone $origin" ] || fail "kept after the reset and a new answer: $(kept)"

close_client "$client"
cleanup
rm -rf "$work"
echo PASS
