#!/usr/bin/env bash
# Downloads in the real client against the loopback https chat service (pages/downloads): two
# downloads of one name at once both land, a download that breaks off is reported on the
# desktop, and a frame of another origin inside the chat page downloads nothing, while a frame
# of the page's own origin does. A file the chat page made itself (a blob: of its origin) is
# saved by a user's click (XTest) on its <a download>; the same click in the other origin's frame
# saves nothing.
set -u
fail() { echo "FAIL: $* (logs in $work)"; exit 1; }
. "$KESTU_E2E_DIR/tools/client_lib.sh"
begin_work
client_home

"$KESTU_E2E_DIR/tools/make_certs.sh" . "Kestu e2e CA" || fail "could not make the certificates"
mkdir site && cp "$KESTU_E2E_DIR"/pages/downloads/* site/
serve_https site
"$KESTU_E2E_NOTIFY_STUB" bus.log >stub.log 2>&1 &
pids+=($!)
until_ok "the notification stand-in did not start: $(cat stub.log)" grep -q '^ready' bus.log

KESTU_E2E_CA_FILE=$work/ca.pem LD_PRELOAD="$KESTU_E2E_TLS_TRUST" \
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" \
  "$TOVRA_RELEASE_LOOPBACK" >client.log 2>&1 &
client=$!
pids+=($client)
until_ok "the window never showed: $(tail -5 client.log)" "$KESTU_E2E_XCLIENT" wait Tovra 1
until_ok "the page never started its downloads: $(tail -5 client.log)" test -f report.json.started
until_ok "the frame of another origin never ran: $(tail -5 client.log)" test -f report.json.other

# Two downloads of one name, both still being written when the other starts, land side by side.
until_ok "the two downloads of image.png did not both land: $(ls -A "$downloads")" \
  test -f "$downloads/image.png" -a -f "$downloads/image (1).png"
for f in image.png "image (1).png"; do
  [ "$(cat "$downloads/$f")" = "file image.png" ] || fail "\"$f\" holds: $(cat "$downloads/$f")"
done

# The download that broke off leaves nothing and says so, with its name and the reason.
until_ok "no notice of the failed download: $(grep Download bus.log)" grep -q 'summary=Download failed body=broken.bin: ' bus.log
[ -e "$downloads/broken.bin" ] || [ -e "$downloads/broken.bin.part" ] && fail "the failed download left a file"

# The page's own-origin frame downloads; the other origin's frame does not, although the file
# is the service's and its request was made.
until_ok "the same-origin frame's download did not land: $(ls -A "$downloads")" test -f "$downloads/same.bin"
until_ok "the other origin's request was never made: $(cat requests.log)" grep -q '^GET /download?name=ad.bin' requests.log
until_ok "the other origin's downloads were not refused: $(grep -i download client.log)" \
  grep -q 'download of https://127.0.0.1:[0-9]*/download?name=ad.bin was refused' client.log

# The page's own file, saved by a click on its link, lands under the link's name with what the
# page wrote; the other origin's link to a file of its own is refused.
"$KESTU_E2E_XCLIENT" click Tovra 150 120 || fail "could not click the page's link"
until_ok "the page's own file did not land: $(ls -A "$downloads" | tr '\n' '|'); $(grep -i blob client.log)" test -f "$downloads/notes.txt"
[ "$(cat "$downloads/notes.txt")" = "notes of the chat" ] || fail "notes.txt holds: $(cat "$downloads/notes.txt")"
"$KESTU_E2E_XCLIENT" click Tovra 150 250 || fail "could not click the other origin's link"
until_ok "the other origin's link was not refused: $(grep -i blob client.log)" \
  grep -q "a link to blob:https://localhost:$port/[-0-9a-f]* was neither opened" client.log

until_ok "downloads were notified: $(grep Download bus.log)" sh -c "[ \$(grep -c 'summary=Download complete' bus.log) -ge 4 ]"
sleep 1
ls -A "$downloads" | grep -q '^ad\|^foreign' && fail "the frame of another origin downloaded: $(ls -A "$downloads")"
[ "$(ls -A "$downloads" | sort | tr '\n' '|')" = "image (1).png|image.png|notes.txt|same.bin|" ] ||
  fail "the Download directory holds: $(ls -A "$downloads")"
grep 'summary=Download failed' bus.log | grep -qv 'body=broken.bin' && fail "other downloads failed: $(grep 'Download failed' bus.log)"

close_client "$client"
cleanup
rm -rf "$work"
echo PASS
