#!/usr/bin/env bash
# The screenshot of the AppStream entry, taken of the real client on the loopback demo service
# (tests/e2e/tools/demo, what scripts/run.sh --demo shows): once the chat page has reported,
# the window is captured from the display; the capture must be as large as the window and as
# the screenshot kept in packaging/, and not blank (many colours, none covering most of it).
# With TOVRA_SCREENSHOT_OUT set, the capture is also written there, to renew the kept one:
#   TOVRA_SCREENSHOT_OUT=$PWD/packaging/tovra-chat.png ctest -R tovra_screenshot
set -u
fail() { echo "FAIL: $* (logs in $work)"; exit 1; }
. "$KESTU_E2E_DIR/tools/client_lib.sh"
begin_work
client_home
kept=$KESTU_E2E_DIR/../../packaging/tovra-chat.png
[ -f "$kept" ] || fail "no screenshot kept in packaging/"

"$KESTU_E2E_DIR/tools/make_certs.sh" . "Kestu e2e CA" || fail "could not make the certificates"
serve_https "$KESTU_E2E_DIR/tools/demo"
KESTU_E2E_CA_FILE=$work/ca.pem LD_PRELOAD="$KESTU_E2E_TLS_TRUST" \
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" \
  "$TOVRA_RELEASE_LOOPBACK" >client.log 2>&1 &
client=$!
pids+=($client)
until_ok "the window never showed: $(tail -5 client.log)" "$KESTU_E2E_XCLIENT" wait Tovra 1
until_ok "the demo chat page never reported: $(tail -5 client.log)" grep -q '"page": *"demo"' report.json
size=$("$KESTU_E2E_XCLIENT" wait Tovra 1 | cut -d' ' -f2) || fail "the window went away"
# The page's frame reaches the display a little after it reports: captured until it shows (on a
# slow machine), and judged by the last capture.
for _ in $(seq 1 30); do
  sleep 1
  "$KESTU_WINDOW_SHOT" take Tovra shot.png || fail "could not capture the window"
  read -r got colours share <<<"$("$KESTU_WINDOW_SHOT" facts shot.png)" || fail "cannot read the capture"
  [ "$colours" -ge 32 ] && break
done
[ "$got" = "$size" ] || fail "the capture is $got, the window $size"
read -r want kept_colours _ <<<"$("$KESTU_WINDOW_SHOT" facts "$kept")" || fail "cannot read the kept screenshot"
[ "$got" = "$want" ] || fail "the capture is $got, the screenshot kept in packaging/ $want"
[ "$kept_colours" -ge 32 ] || fail "the screenshot kept in packaging/ has $kept_colours colours: blank?"
# The demo page's text, links and buttons on its dark background: hundreds of colours with
# antialiased text, where a blank or unpainted window has one or two.
[ "$colours" -ge 32 ] || fail "the capture has $colours colours: blank?"
[ "$share" -le 900 ] || fail "one colour covers $share of 1000 pixels: blank?"
[ -n "${TOVRA_SCREENSHOT_OUT:-}" ] && { cp shot.png "$TOVRA_SCREENSHOT_OUT" || fail "could not write $TOVRA_SCREENSHOT_OUT"; }

close_client $client
cleanup
rm -rf "$work"
echo PASS
