#!/usr/bin/env bash
# The real client against the loopback https chat service (pages/calls): a call that the chat
# page starts where WebKitGTK has no WebRTC is explained once per run in a notice of the
# client's own, whose error the page still meets as it would without the client; a frame of
# another origin calling meets WebKitGTK's own error and shows no notice. Where WebKitGTK has
# WebRTC, the page's call gets its connection and nothing is shown.
set -u
fail() { echo "FAIL: $* (logs in $work)"; exit 1; }
. "$KESTU_E2E_DIR/tools/client_lib.sh"
begin_work
client_home
x() { "$KESTU_E2E_XCLIENT" "$@"; }

notice="Calls are not available"
report() { until_ok "the page never reported \"$1\"" test -f "report.json.$1"; r=$(cat "report.json.$1"); }
get() { python3 -c "import json,sys; print(json.loads(sys.argv[1]).get(sys.argv[2]))" "$1" "$2"; }
notices() { x count "$notice"; }
told() { grep -c "has no WebRTC: telling the person" client.log; }
call() {
  x click Tovra 150 120 || fail "could not click the call button"
  report "call-$1"
}

"$KESTU_E2E_DIR/tools/make_certs.sh" . "Kestu e2e CA" || fail "could not make the certificates"
mkdir site && cp "$KESTU_E2E_DIR"/pages/calls/* site/
serve_https site

KESTU_E2E_CA_FILE=$work/ca.pem LD_PRELOAD="$KESTU_E2E_TLS_TRUST" \
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" \
  "$TOVRA_RELEASE_LOOPBACK" >client.log 2>&1 &
client=$!
pids+=($client)
until_ok "the window never showed: $(tail -5 client.log)" x wait Tovra 1

# The frame of another origin has no stand-in: WebKitGTK's own answer, and no notice.
report other
other=$r
sleep 1
[ "$(notices)" = 0 ] || fail "a call in a frame of another origin showed the notice"

if [ "$(get "$other" type)" = function ]; then
  echo "this WebKitGTK has WebRTC"
  # This WebKitGTK has WebRTC, which the client turned on: the call goes ahead, unexplained.
  [ "$(get "$other" result)" = connection ] || fail "the other origin's frame: $other"
  call 1
  [ "$(get "$r" result)" = connection ] || fail "the chat page's call with WebRTC: $r"
  sleep 1
  [ "$(notices)" = 0 ] || fail "the notice showed although WebKitGTK has WebRTC"
else
  [ "$(get "$other" type)" = undefined ] && [ "$(get "$other" result)" = ReferenceError ] ||
    fail "the other origin's frame without WebRTC: $other"
  echo "this WebKitGTK has no WebRTC"
  # The chat page's first call: the notice, and the very error the page meets without the client.
  call 1
  [ "$(get "$r" result)" = ReferenceError ] && [ "$(get "$r" message)" = "$(get "$other" message)" ] ||
    fail "the first call met $r; without the client a page meets $other"
  until_ok "the first call showed no notice: $(tail -5 client.log)" test "$(notices)" = 1
  [ "$(told)" = 1 ] || fail "the client logged the notice $(told) times"
  # Once per run: neither a call while it shows nor one after it was closed brings it again.
  call 2
  [ "$(get "$r" result)" = ReferenceError ] || fail "the second call: $r"
  sleep 1
  [ "$(notices)" = 1 ] || fail "$(notices) notices after the second call"
  x close "$notice" || fail "could not close the notice"
  until_ok "the notice stayed after its close" test "$(notices)" = 0
  call 3
  [ "$(get "$r" result)" = ReferenceError ] || fail "the third call: $r"
  sleep 1
  [ "$(notices)" = 0 ] || fail "the notice showed again after it was closed"
  [ "$(told)" = 1 ] || fail "the client logged the notice $(told) times"
fi

close_client $client
cleanup
rm -rf "$work"
echo PASS
