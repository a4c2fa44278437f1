#!/usr/bin/env bash
# Hostile calls from pages the real client loads from its service (the loopback https
# stand-in, pages/hostile): every command of the client's access table, its own commands and
# commands it never grants, over the bridge, over the message channel and as raw scheme
# requests with forged, missing, malformed and oversized headers and bodies, from the chat
# page, a same-origin frame, a frame of another origin and an in-app pop-up (whose messages,
# which WebKit hands to its opener's channel, are taken for neither). Each is refused with its
# exact text and none ran: the window keeps its title, nothing new is left running,
# and the desktop's handler only gets what the service's own pages may hand it. The chat
# still answers afterwards, and in all of the client's output at trace level (its web
# processes' too) the invoke key never appears.
set -u
if [ -z "${TOVRA_E2E_OWN_BUS:-}" ]; then
  TOVRA_E2E_OWN_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
fail() { echo "FAIL: $* (logs in $work)"; exit 1; }
. "$KESTU_E2E_DIR/tools/client_lib.sh"
begin_work
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
export XDG_CACHE_HOME=$work/home/.cache KESTU_LOG=trace
mkdir -p "$HOME"

until_ok() {
  local what=$1; shift
  for _ in $(seq 1 900); do
    "$@" >/dev/null 2>&1 && return 0
    [ -n "${client:-}" ] && ! kill -0 "$client" 2>/dev/null && fail "the client ended while waiting: $what"
    sleep 0.1
  done
  fail "gave up waiting: $what; notes: $(tr '\n' '|' <notes.log 2>/dev/null)"
}
noted() { grep -qxF -- "$1" notes.log 2>/dev/null; }
x() { "$KESTU_E2E_XCLIENT" "$@"; }
rss() { awk '/^VmRSS/ { print $2 " kB" }' "/proc/$client/status"; }

# A CA of this run only, and a certificate for both loopback names: 127.0.0.1 is the service,
# localhost the other origin of the cross-origin frame.
"$KESTU_E2E_DIR/tools/make_certs.sh" . "Kestu e2e CA" || fail "could not make the certificates"

mkdir site && cp "$KESTU_E2E_DIR"/tools/hostile/* site/
python3 "$KESTU_E2E_DIR/tools/hostile_commands.py" "$KESTU_E2E_DIR/../../src/tovra" >site/commands.json ||
  fail "could not list the client's commands"
cp site/commands.json calls.json
echo "$(python3 -c "import json; print(len(json.load(open('calls.json'))))") calls per page and transport"

serve_https site --notes notes.log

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

until_ok "the chat page reading the invoke key" test -f report.json.key
echo "UI process RSS once the chat page ran: $(rss)"
key=$(python3 -c "import json,sys; print(json.load(open(sys.argv[1]))['key'] or '')" report.json.key)
# The page reads the key from its own call; without it the output cannot be searched for it.
[ -n "$key" ] || fail "the chat page could not read the invoke key: $(cat report.json.key)"

until_ok "the chat page's cases" sh -c "grep -qx -e ready -e 'main failed.*' notes.log"
noted ready || fail "the chat page stopped: $(grep '^main failed' notes.log)"
check() { python3 "$KESTU_E2E_DIR/tools/hostile_check.py" calls.json report.json "$@"; }
out=$(check calls main-invoke main-post) || fail "calls from the chat page:"$'\n'"$out"
out=$(check raw main-raw frame-same-raw frame-cross-raw) || fail "raw scheme requests:"$'\n'"$out"

# Frames get no bridge; the same-origin one reaches its parent's, the other origin's does not.
seen() { python3 -c "import json,sys; d=json.load(open(sys.argv[1])); print(' '.join(str(d[k]) for k in sys.argv[2:]))" "$@"; }
got=$(seen report.json.frame-same-seen internals ipc parentInternals)
[ "$got" = "undefined undefined object" ] || fail "the same-origin frame saw: $(cat report.json.frame-same-seen)"
got=$(seen report.json.frame-cross-seen origin internals ipc parentInternals)
[ "$got" = "https://localhost:$port undefined undefined blocked" ] ||
  fail "the cross-origin frame saw: $(cat report.json.frame-cross-seen)"
echo "message channel in frames: same-origin $(seen report.json.frame-same-seen handler), other origin $(seen report.json.frame-cross-seen handler)"
# Frames reach the top page's message channel: with the key their parent gave them, their
# messages count as the parent's; without it, as nobody's.
out=$(check calls frame-same-post frame-cross-post) || fail "raw messages from frames:"$'\n'"$out"
out=$(check dropped frame-same-forged frame-cross-forged) || fail "messages with a forged key from frames:"$'\n'"$out"

# The in-app pop-up: the same calls from its own bridge.
x click Tovra 150 120 || fail "could not click the pop-up button"
until_ok "the pop-up's cases" test -f report.json.popup-key
[ "$(seen report.json.popup-seen sameKey)" = True ] || fail "the pop-up found no key: $(cat report.json.popup-seen)"
# WebKit runs the pop-up with its opener's user scripts, so its bridge names the opener's window.
echo "the pop-up's bridge names window $(seen report.json.popup-seen window)"
[ "$(seen report.json.popup-key key)" = "$key" ] || fail "the pop-up's key differs from the chat page's"
out=$(check calls popup-invoke) || fail "calls from the pop-up:"$'\n'"$out"
# Its messages reach the opener's channel, where they are taken for no web view.
out=$(check dropped popup-post) || fail "messages from the pop-up:"$'\n'"$out"
grep -q "was dropped: a pop-up it opened shares its channel" client.log || fail "the pop-up's messages were not reported dropped"
out=$(check raw popup-raw) || fail "raw scheme requests from the pop-up:"$'\n'"$out"
until_ok "the pop-up closing itself" sh -c "[ \"\$('$KESTU_E2E_XCLIENT' count Tovra)\" = 1 ]"

# Nothing ran: the title stands, no window was made, no file written; the desktop's handler
# got nothing: the calls came from scripts, not from a person's click (the one click, which
# opened the pop-up, vouches for that alone), so not even the service's own refused calls
# were handed on, let alone a file, a forged message's or a call from another origin.
[ "$(x count Tovra)" = 1 ] || fail "the client shows $(x count Tovra) windows titled Tovra"
for who in main-invoke main-post popup-invoke popup-post frame-same-post frame-cross-post frame-same-forged frame-cross-forged; do
  [ "$(x count "Hostile $who")" = 0 ] || fail "set_title from $who ran"
done
[ -e hostile-ran ] && fail "the shell command ran"
[ -s launched ] && fail "the desktop's handler was started with: $(grep -v -x -- -- launched | tr '\n' ' ')"

# Still the chat: its ping answers.
x click Tovra 150 180 || fail "could not click ping"
until_ok "the chat page answering its ping" noted "ping 1"
echo "UI process RSS after the hostile calls: $(rss)"

# The wrong keys were reported, the right one never: in the client's output at trace level,
# which its web processes write to as well.
grep -q "invalid __KESTU_INVOKE_KEY__" client.log || fail "the forged keys were not reported"
grep -qF -- "$key" client.log && fail "the invoke key appears in the client's output, on lines $(grep -nF -- "$key" client.log | cut -d: -f1 | head -3 | tr '\n' ' ')"
echo "$(wc -c <client.log) bytes of the client's output checked"

close_client $client
cleanup
rm -rf "$work"
echo PASS
