#!/usr/bin/env bash
# The desktop's keys in the real client against the loopback https chat service (pages/keys),
# typed through XTest: Ctrl+R, F5 and Ctrl+Shift+R load the page again (the service sees each
# load), a page that takes Ctrl+R or Ctrl+F itself (preventDefault) keeps the key, Ctrl+F's find
# bar counts the page's matches and Escape closes it, Ctrl with the wheel zooms and is
# remembered, a hovered link's address shows in the window's overlay and goes when the
# pointer leaves the link, and Ctrl+W and Ctrl+Q end the client with status 0. The find bar
# and the overlay tell what they show in the debug log.
set -u
fail() { echo "FAIL: $* (logs in $work)"; exit 1; }
. "$KESTU_E2E_DIR/tools/client_lib.sh"
begin_work
client_home
export KESTU_LOG=debug
x() { "$KESTU_E2E_XCLIENT" "$@"; }

"$KESTU_E2E_DIR/tools/make_certs.sh" . "Kestu e2e CA" || fail "could not make the certificates"
mkdir site && cp "$KESTU_E2E_DIR"/pages/keys/* site/
serve_https site

loads() { grep -c '^GET /chat.html' requests.log; }
# until_loads <n> <what>: the service has seen the page loaded n times and the page has run.
until_loads() {
  until_ok "$2: the service saw $(loads) loads of the page, not $1" sh -c "[ \$(grep -c '^GET /chat.html' requests.log) -ge $1 ]"
  until_ok "$2: the page did not run" test -f report.json.load
  sleep 0.3
  [ "$(loads)" = "$1" ] || fail "$2: the service saw $(loads) loads of the page, not $1"
}
start_client() {
  rm -f report.json.* requests.log
  KESTU_E2E_CA_FILE=$work/ca.pem LD_PRELOAD="$KESTU_E2E_TLS_TRUST" \
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" \
    "$TOVRA_RELEASE_LOOPBACK" >>client.log 2>&1 &
  client=$!
  pids+=($client)
  until_ok "the window never showed: $(tail -5 client.log)" x wait Tovra 1
  until_loads 1 "the start"
}
# ends_with_zero <what>: the client ends within a minute with status 0.
ends_with_zero() {
  for _ in $(seq 1 600); do kill -0 "$client" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$client" 2>/dev/null && fail "still running 60 s after $1"
  wait "$client"
  status=$?
  [ $status -eq 0 ] || fail "exit status $status after $1: $(tail -5 client.log)"
}
again() { rm -f report.json.load; x keys Tovra "$1" || fail "could not type $1"; }

# ---- first start: reloads, the page's own key, the wheel, the overlay, Ctrl+W
start_client
n=1
for key in ctrl+r F5 ctrl+shift+r; do
  again $key
  n=$((n + 1))
  until_loads $n "$key"
done

touch site/keep.json
again F5
n=$((n + 1))
until_loads $n "F5 with the page keeping Ctrl+R"
again ctrl+r
until_ok "the page never saw its Ctrl+R" test -f report.json.kept-r
x keys Tovra ctrl+f || fail "could not type ctrl+f"
until_ok "the page never saw its Ctrl+F" test -f report.json.kept-f
sleep 1
[ "$(loads)" = $n ] || fail "Ctrl+R reloaded a page that took the key itself"
grep -q 'find bar' client.log && fail "Ctrl+F opened the find bar on a page that took the key itself"
rm site/keep.json
again F5
n=$((n + 1))
until_loads $n "F5 after the page let its keys go"

# The find bar: typed into, it counts the matches (any case); Escape closes it.
x keys Tovra ctrl+f || fail "could not type ctrl+f"
until_ok "Ctrl+F opened no find bar" grep -q 'find bar: open' client.log
x keys Tovra n e e d l e || fail "could not type into the find bar"
until_ok "the find bar did not count 3 matches: $(grep 'find bar' client.log | tail -3)" \
  sh -c "grep 'find bar' client.log | tail -1 | grep -q '3 matches$'"
x keys Tovra Return shift+Return || fail "could not go to the next and previous match"
x keys Tovra Escape || fail "could not type Escape"
until_ok "Escape left the find bar open: $(grep 'find bar' client.log | tail -3)" grep -q 'find bar: closed' client.log
# The keyboard is the page's again: Ctrl+R reloads it.
again ctrl+r
n=$((n + 1))
until_loads $n "Ctrl+R after the find bar closed"

# Ctrl with the wheel: up zooms in, down out, each step kept in the zoom file.
zoom_file=$XDG_DATA_HOME/com.quenfo.tovra/zoom-level
zoom() { cat "$zoom_file" 2>/dev/null; }
x click Tovra 600 400 4 ctrl || fail "could not turn the wheel"
until_ok "Ctrl with the wheel up kept no zoom: $(ls -R "$XDG_DATA_HOME")" test -s "$zoom_file"
in=$(zoom)
python3 -c "import sys; sys.exit(0 if float(sys.argv[1]) > 1 else 1)" "$in" || fail "Ctrl with the wheel up kept the zoom $in"
x click Tovra 600 400 5 ctrl || fail "could not turn the wheel"
x click Tovra 600 400 5 ctrl || fail "could not turn the wheel"
until_ok "Ctrl with the wheel down did not zoom out from $in: $(zoom)" \
  python3 -c "import sys; sys.exit(0 if float(open(sys.argv[1]).read()) < 1 else 1)" "$zoom_file"

# The overlay: the pointer over the link shows its address, off the link hides it.
read -r wx wy _ <<<"$(x geometry Tovra)"
x press $((wx + 50)) $((wy + 50)) 0 || fail "could not move the pointer"
until_ok "no link address in the overlay: $(grep 'link overlay' client.log | tail -3)" \
  grep -q 'link overlay: https://127.0.0.1/hovered/address$' client.log
x press $((wx + 900)) $((wy + 600)) 0 || fail "could not move the pointer"
until_ok "the overlay stayed after the pointer left the link: $(grep 'link overlay' client.log | tail -3)" \
  sh -c "grep 'link overlay' client.log | tail -1 | grep -q '(hidden)$'"

# Ctrl+W closes the only window (nothing keeps the client in the background): it ends.
x keys Tovra ctrl+w || fail "could not type ctrl+w"
ends_with_zero "Ctrl+W"

# ---- second start: Ctrl+Q
start_client
x keys Tovra ctrl+q || fail "could not type ctrl+q"
ends_with_zero "Ctrl+Q"
echo PASS
