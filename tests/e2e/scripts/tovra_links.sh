#!/usr/bin/env bash
# Links and pop-ups of the real client against the loopback https service (tools/links): a
# page's script alone, in loops of every kind (a refused openUrl, a.click() on a link with and
# without a target, window.open outside a click, a pop-up opened empty and sent on), reaches
# the desktop's handler (a recording program first on PATH) never, and each attempt the client
# sees is logged once; then a user's clicks (XTest) reach it exactly once each. Links to the
# service's own origin stay in the client: a target, Ctrl or the middle button opens an in-app
# window with the chat's session, and one answering with a download puts the file in the
# downloads folder and closes its empty window. A pop-up opened empty is decided on its first
# navigation after a fetch. The client then ends cleanly on a close.
set -u
# A session bus of its own: a client on a shared one would hand its start to another test's.
if [ -z "${TOVRA_E2E_OWN_BUS:-}" ]; then
  TOVRA_E2E_OWN_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
fail() { echo "FAIL: $* (logs in $work)"; exit 1; }
. "$KESTU_E2E_DIR/tools/client_lib.sh"
begin_work
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
export XDG_CACHE_HOME=$work/home/.cache
downloads=$HOME/Downloads
mkdir -p "$HOME"

"$KESTU_E2E_DIR/tools/make_certs.sh" . "Kestu e2e CA" || fail "could not make the certificates"
serve_https "$KESTU_E2E_DIR/tools/links" --notes notes.log

# The desktop's URL handler, as the client finds it: writes each argument on a line, then "--".
mkdir -p bin
printf '#!/bin/sh\nfor a in "$@"; do printf "%%s\\n" "$a" >> "%s"; done\necho -- >> "%s"\n' \
  "$work/launched" "$work/launched" >bin/xdg-open
chmod +x bin/xdg-open
: >launched

PATH="$work/bin:$PATH" KESTU_E2E_CA_FILE=$work/ca.pem LD_PRELOAD=$KESTU_E2E_TLS_TRUST \
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" \
  "$TOVRA_RELEASE_LOOPBACK" >client.log 2>&1 &
client=$!
pids+=($client)

wait_for() {
  local what=$1
  shift
  for _ in $(seq 1 600); do "$@" && return 0; kill -0 $client 2>/dev/null || fail "the client ended: $what"; sleep 0.1; done
  fail "gave up waiting: $what; notes: $(tr '\n' '|' <notes.log 2>/dev/null); launched: $(tr '\n' ' ' <launched)"
}
noted() { grep -qxF -- "$1" notes.log 2>/dev/null; }
launched_count() { [ "$(grep -c -x -- -- launched)" -eq "$1" ]; }
tovra_windows() { [ "$("$KESTU_E2E_XCLIENT" count Tovra)" -eq "$1" ]; }
click_row() { "$KESTU_E2E_XCLIENT" click Tovra 150 $((120 + 60 * $1)) "${@:2}" || fail "could not click row $1"; }
pings=0
# The chat is still the only window and answers; every handler start so far has finished.
settled() {
  pings=$((pings + 1))
  wait_for "only the chat's window after $1" tovra_windows 1
  click_row 10
  wait_for "the chat page answering ping $pings after $1" noted "ping $pings"
}

# The page's loops run before anyone touched the view.
wait_for "the chat page's script loops" noted "loops done"
settled "the script loops"
[ -s launched ] && fail "a script alone reached the desktop's handler: $(tr '\n' ' ' <launched)"
for i in 1 2 3; do
  # Each refused attempt is logged once: the page's own call, and the link-click script's for
  # a link with a target (another origin's and the service's own), a link WebKit saw clicked
  # by a script.
  for url in "https://example.org/script-openurl-$i" "https://example.org/script-blank-$i" \
             "https://127.0.0.1:$port/page.html?script-own-$i" "https://example.org/script-plain-$i"; do
    n=$(grep -c -F -- "$url without a click" client.log)
    [ "$n" -eq 1 ] || fail "$url was logged $n times: $(grep -F -- "$url" client.log)"
  done
done
grep -q "^page " notes.log && fail "a script opened a page of the service in-app: $(grep '^page ' notes.log)"

# A user's clicks: each one reaches the handler exactly once.

click_row 0
wait_for "the _blank link handed on" launched_count 1
settled "the _blank link"
click_row 1
wait_for "openUrl in a click handed on" launched_count 2
settled "openUrl in a click"
click_row 2
wait_for "window.open in a click handed on" launched_count 3
settled "window.open in a click"
click_row 3
wait_for "the plain link handed on" launched_count 4
settled "the plain link"

# The service's own links stay in the client, with the chat's session.
click_row 4
wait_for "the service's _blank link in-app" noted "page blank cookie session=links-test"
settled "the service's _blank link"
click_row 5 1 ctrl
wait_for "the service's link with Ctrl in-app" noted "page ctrl cookie session=links-test"
settled "the service's link with Ctrl"
click_row 6 2
wait_for "the service's link with the middle button in-app" noted "page middle cookie session=links-test"
settled "the service's link with the middle button"

# Pop-ups opened empty, sent on after a fetch: elsewhere to the handler (the empty window
# closed), the service's own in-app.
click_row 8
wait_for "the empty pop-up sent elsewhere handed on" launched_count 5
settled "the empty pop-up sent elsewhere"
click_row 9
wait_for "the empty pop-up sent to the service in-app" noted "page empty cookie session=links-test"
settled "the empty pop-up sent to the service"

# A link of the service answering with a download: the file goes to the downloads folder and
# nothing to the handler, and the window opened for it, which never shows a page, goes.
# Its second half comes two seconds after the first, so the window goes while the file is being
# written, and the file must still land whole.
click_row 7
wait_for "the service's download in the downloads folder" test -f "$downloads/linked.txt"
[ "$(head -c 15 "$downloads/linked.txt")" = "file linked.txt" ] && [ "$(stat -c %s "$downloads/linked.txt")" -eq 200015 ] ||
  fail "the download holds $(stat -c %s "$downloads/linked.txt") bytes: $(head -c 40 "$downloads/linked.txt")"
settled "the service's download"

want=$'https://example.org/blank\n--\nhttps://example.org/direct\n--\nhttps://example.org/popup\n--\nhttps://example.org/plain\n--\nhttps://example.org/later\n--'
[ "$(cat launched)" = "$want" ] || fail "the handler was started with: $(tr '\n' ' ' <launched)"
[ "$(grep -c '^loaded ' notes.log)" -eq 1 ] || fail "the chat page loaded other than once: $(tr '\n' '|' <notes.log)"
[ "$(grep -c '^page ' notes.log)" -eq 4 ] || fail "pages opened in-app: $(grep '^page ' notes.log | tr '\n' '|')"

# Logout's SIGTERM with an in-app window open ends the whole client, through its normal path.
click_row 4
wait_for "the service's _blank link in-app once more" tovra_windows 2
kill -TERM "$client"
for _ in $(seq 1 600); do kill -0 "$client" 2>/dev/null || break; sleep 0.1; done
kill -0 "$client" 2>/dev/null && fail "still running 60 s after SIGTERM with an in-app window open"
wait "$client"
status=$?
[ $status -eq 0 ] || fail "SIGTERM with an in-app window open: exit status $status"
cleanup
rm -rf "$work"
echo PASS
