#!/usr/bin/env bash
# What a person chatting in the real client gets from the desktop, against the loopback https
# chat service (pages/features): notifications through a notification service of the test's
# own on the private session bus, the unread badge and download progress on the launcher
# entry, downloads into the Download directory of the test's HOME, native zoom remembered
# across starts, spelling suggestions, dropped files, and the microphone asked about once.
set -u
fail() { echo "FAIL: $* (logs in $work)"; exit 1; }
. "$KESTU_E2E_DIR/tools/client_lib.sh"
begin_work
client_home
origin=https://127.0.0.1:$port
x() { "$KESTU_E2E_XCLIENT" "$@"; }

# the JSON the page reported under a name, once it is there, into $r
report() { until_ok "the page never reported \"$1\"" test -f "report.json.$1"; r=$(cat "report.json.$1"); }
json() { python3 -c "import json,sys; print(json.loads(sys.argv[1])$2)" "$1"; }

"$KESTU_E2E_DIR/tools/make_certs.sh" . "Kestu e2e CA" || fail "could not make the certificates"

mkdir site && cp "$KESTU_E2E_DIR"/pages/features/* site/
phase() { echo "{\"name\": \"$1\"}" >site/phase.json; }
serve_https site

"$KESTU_E2E_NOTIFY_STUB" bus.log >stub.log 2>&1 &
plain_stub=$!
pids+=($plain_stub)
until_ok "the notification stand-in did not start: $(cat stub.log)" grep -q '^ready' bus.log

client=
start_client() {
  rm -f report.json.*
  KESTU_E2E_CA_FILE=$work/ca.pem LD_PRELOAD="$KESTU_E2E_TLS_TRUST:$KESTU_E2E_MEDIA_SHIM" \
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" \
    "$TOVRA_RELEASE_LOOPBACK" >>client.log 2>&1 &
  client=$!
  pids+=($client)
  until_ok "the window never showed: $(tail -5 client.log)" x wait Tovra 1
}
stop_client() { close_client "$client"; }

# ---- first start
phase first
start_client
report layout; layout=$r

# Notifications: granted to the service without a question, shown by the desktop's service
# with the application's name and icon; a frame of another origin is denied.
report notification; n=$r
[ "$(json "$n" "['before']")" = granted ] ||
  fail "the service page's notification permission: $n"
# Asked without a click, the service's page is answered "granted" at once, as it reads.
[ "$(json "$n" "['asked']")" = granted ] || fail "requestPermission without a click on the service's page: $n"
report frame; f=$r
[ "$(json "$f" "['before'],json.loads(sys.argv[1])['asked']")" = "default denied" ] || fail "the frame of another origin was not denied: $f"
until_ok "no notification reached the notification service: $(cat bus.log)" grep -q ' summary=Ann ' bus.log
line=$(grep ' summary=Ann ' bus.log)
# The themed icon by its name, and no image that a server would show in its place.
want="app=Tovra icon=com.quenfo.tovra summary=Ann body=hi actions=default image=- entry=Tovra"
[ "${line#notify * }" = "$want" ] || fail "the notification arrived as: $line"
until_ok "the page's closed notification never reached the service: $(cat bus.log)" grep -q ' summary=Cy ' bus.log
cy=$(grep ' summary=Cy ' bus.log | cut -d' ' -f2)
until_ok "the notification the page closed stayed: $(cat bus.log)" grep -qx "close $cy" bus.log
# A service that shows bodies as plain text gets the page's text as written, and is asked once.
grep -q " summary=Cy body=never <b>mind</b> & go actions=" bus.log || fail "the plain body went out as: $(grep ' summary=Cy ' bus.log)"
# In the background, the next notification asks for attention; activating it brings the
# window back and runs the page's onclick.
x focus Tovra || fail "could not focus the window"
report focus-true
x unfocus || fail "could not take the focus away"
until_ok "no notification once the window was in the background: $(cat bus.log)" grep -q ' summary=Bob ' bus.log
id=$(grep ' summary=Bob ' bus.log | cut -d' ' -f2)
[ "$(x urgent Tovra)" = 1 ] || fail "a notification for an unfocused window set no urgency hint"
gdbus call --session --dest org.freedesktop.Notifications --object-path /org/freedesktop/Notifications \
  --method org.kestu.Test.Invoke "$id" default >/dev/null || fail "could not activate the notification"
report clicked; c=$r
[ "$(x urgent Tovra)" = 0 ] || fail "the activated notification left the urgency hint set"
[ "$(json "$c" "['focused']")" = True ] || fail "the page's onclick ran without the window focused: $c"

# Unread badge from the title, in order: count 3, urgent without a count, cleared.
badge() { grep '^launcher application://Tovra.desktop' bus.log | grep -v 'progress-visible=[01]' | grep -v 'progress=0' ; }
until_ok "the launcher saw no cleared badge: $(cat bus.log)" sh -c "grep -q 'count=0 visible=0 urgent=0' bus.log"
got=$(badge | sed 's/^launcher [^ ]* //' | head -3 | cut -d' ' -f1-3 | tr '\n' '|')
[ "$got" = "count=3 visible=1 urgent=0|count=0 visible=0 urgent=1|count=0 visible=0 urgent=0|" ] ||
  fail "the launcher badge went: $got"
[ "$(x count Tovra)" = 1 ] || fail "the window's title did not stay \"Tovra\""

# Downloads: inside the Download directory under safe, unique names; the broken one leaves nothing.
report downloads
expect_file() {
  until_ok "no download \"$1\" in $downloads: $(ls -A "$downloads")" test -f "$downloads/$1"
  [ "$(cat "$downloads/$1")" = "file $2" ] || fail "\"$1\" holds: $(cat "$downloads/$1")"
}
expect_file report.pdf report.pdf
expect_file "report (1).pdf" report.pdf
expect_file bashrc .bashrc
until_ok "two downloads named x: $(ls -A "$downloads")" test -f "$downloads/x (1)"
got=$(for f in x "x (1)"; do cat "$downloads/$f"; echo; done | sort | tr '\n' '|')
[ "$got" = "file ../../x|file /etc/x|" ] || fail "the hostile names hold: $got"
until_ok "the failed download was never reported" grep -q "download of broken.bin failed" client.log
until_ok "download notifications: $(grep Download bus.log)" sh -c "[ \$(grep -c 'summary=Download complete' bus.log) -ge 5 ]"
[ -z "$(ls -A "$downloads" | grep -v -x -e report.pdf -e 'report (1).pdf' -e bashrc -e x -e 'x (1)')" ] ||
  fail "the Download directory holds more: $(ls -A "$downloads")"
ls -A "$HOME" "$work" | grep -q -x -e x -e .bashrc && fail "a download escaped the Download directory"
grep 'summary=Download complete' bus.log | grep -q 'actions=open,show' || fail "no open / show actions: $(cat bus.log)"
grep -q 'progress-visible=1' bus.log || fail "downloads showed no progress on the launcher"

# Zoom: Ctrl+plus zooms natively (the page sees a narrower viewport in CSS pixels).
report start-first; w0=$(json "$r" "['width']")
x key Tovra ctrl+equal || fail "could not press Ctrl+plus"
report resize; w1=$(json "$r" "['width']")
python3 -c "import sys; sys.exit(0 if abs($w0 / $w1 - 1.1) < 0.02 else 1)" || fail "Ctrl+plus zoomed from $w0 to $w1"

# Spelling: the misspelt word's context menu starts with a suggestion, and choosing it corrects it.
read -r sx sy < <(json "$layout" "['spell'][0],json.loads(sys.argv[1])['spell'][1]" | tr -d ',')
x click Tovra "$sx" "$sy" 3 || fail "could not right-click the text field"
x menu || fail "no context menu for the misspelt word"
x key Tovra Down && x key Tovra Return || fail "could not choose the first item"
report spell; s=$r
v=$(json "$s" "['value']")
[ -n "$v" ] && [ "$v" != Helo ] || fail "the first menu item did not correct \"Helo\": $s"
x menu gone || fail "the context menu stayed after its item was chosen"
# Asked with a user gesture (that click), the service's own page gets "granted" back.
report asked-gesture
[ "$(json "$r" "['asked']")" = granted ] || fail "requestPermission on a click: $r"

# Dropped files reach the page's drop listener with their names and bytes, in the drop's order,
# on the chat page; a drop the page does not take opens nothing.
echo "dropped bytes" >dropped.txt
python3 -c 'import sys; open(sys.argv[1], "wb").write(bytes(range(256)) + b"\r\n\x00\xff")' "résumé 日本.bin"
echo "second file" >"a second.txt"
truncate -s 65M huge.iso
uri() { python3 -c 'import pathlib, sys; print(pathlib.Path(sys.argv[1]).absolute().as_uri())' "$1"; }
read -r dx dy < <(json "$layout" "['drop'][0],json.loads(sys.argv[1])['drop'][1]" | tr -d ',')
x drop Tovra "$dx" "$dy" "$(uri "résumé 日本.bin")" "$(uri huge.iso)" "$(uri "a second.txt")" ||
  fail "the drop did not finish"
report drop; d=$r
echo "the drop as the page's drop listener saw it: $d"
# One drop event, on the chat page, at the drop zone; the file larger than a drop may hand over
# stays out; the page never learns a path, nor sees the handler that answers with the files.
python3 - "$d" "$work" "$port" "$dx" "$dy" "$w0" "$w1" <<'PY' || fail "the page's drop listener got: $d"
import json, sys
d, work, port = json.loads(sys.argv[1]), sys.argv[2], sys.argv[3]
# The layout's points are CSS pixels before the zoom step above.
dx, dy, zoom = int(sys.argv[4]), int(sys.argv[5]), int(sys.argv[6]) / int(sys.argv[7])
want = [(n, open(f"{work}/{n}", "rb").read().hex()) for n in ("r\u00e9sum\u00e9 \u65e5\u672c.bin", "a second.txt")]
got = [(f["name"], f["hex"]) for f in d["files"]]
checks = {
    "files": got == want,
    "text type": d["files"][1]["type"] == "text/plain" if len(d["files"]) == 2 else False,
    "one drop": d["drops"] == 1,
    "url": d["url"] == f"https://127.0.0.1:{port}/chat.html",
    "target": d["target"] == "drop",
    # The hand moves a few pixels to the right before letting go.
    "point": -2 <= d["x"] * zoom - dx <= 8 and abs(d["y"] * zoom - dy) <= 2,
    "no path": d["uris"] == "" and work not in json.dumps(d),
    "no handler": d["handler"] is False,
}
bad = [k for k, ok in checks.items() if not ok]
if bad: sys.exit(f"wrong: {bad}, zoom {zoom}")
PY
grep -q "a file stays out of the drop: cannot read .*/huge.iso: larger than" client.log || fail "the too large file was not reported: $(tail -5 client.log)"
# Dropped on the page's file field, the file reaches the page with its name and bytes.
read -r fx fy < <(json "$layout" "['file'][0],json.loads(sys.argv[1])['file'][1]" | tr -d ',')
x drop Tovra "$fx" "$fy" "file://$work/dropped.txt" || fail "the drop on the file field did not finish"
report file-field; f=$r
[ "$(json "$f" "['url'],json.loads(sys.argv[1])['name'],json.loads(sys.argv[1])['text'] == 'dropped bytes\\n'")" = "https://127.0.0.1:$port/chat.html dropped.txt True" ] ||
  fail "the file field got: $f"
# The next drop on the drop zone brings its own file, not one of an earlier drop.
rm -f report.json.drop
x drop Tovra "$dx" "$dy" "file://$work/dropped.txt" || fail "the second drop on the drop zone did not finish"
report drop; d=$r
[ "$(json "$d" "['drops'],[(f['name'], f['hex']) for f in json.loads(sys.argv[1])['files']]")" = "2 [('dropped.txt', '$(python3 -c 'import sys; print(open(sys.argv[1], "rb").read().hex())' dropped.txt)')]" ] ||
  fail "the second drop on the drop zone got: $d"
x drop Tovra 1000 700 "file://$work/dropped.txt" || fail "the second drop did not finish"
rm -f report.json.resize
x key Tovra ctrl+equal || fail "could not press Ctrl+plus again"
report resize; w2=$(json "$r" "['width']")
[ "$w2" -lt "$w1" ] || fail "the chat page was gone after a drop it did not take"
stop_client

# ---- second start: the zoom level is remembered; the microphone is asked about once
phase media
start_client
report start-media; w3=$(json "$r" "['width']")
[ "$w3" = "$w2" ] || fail "the zoom level was not remembered: width $w3, was $w2"
until_ok "getUserMedia showed no question" x wait "Permission request" 1
x key "Permission request" alt+a || fail "could not answer the question"
report media; m=$r
[ "$(json "$m" "['result']")" = granted ] || fail "the allowed microphone: $m"
grep -qx "allow microphone $origin" "$XDG_DATA_HOME/com.quenfo.tovra/site-permissions" ||
  fail "the answer was not kept: $(cat "$XDG_DATA_HOME/com.quenfo.tovra/site-permissions")"
stop_client

# ---- third start: no question again; another origin is denied without one
phase again
start_client
report media-again; m=$r
[ "$(json "$m" "['result']")" = granted ] || fail "the remembered microphone: $m"
report other-media; o=$r
[ "$(json "$o" "['result']")" = NotAllowedError ] || fail "another origin's microphone: $o"
[ "$(x count "Permission request")" = 0 ] || fail "a question was shown although the answer was known"
# A page of another origin in the window gets WebKit's own drop and nothing more.
x drop Tovra 300 300 "$(uri "a second.txt")" || fail "the drop on the page of another origin did not finish"
report other-drop; o=$r
[ "$(json "$o" "['url'],[(s['trusted'], s['files']) for s in json.loads(sys.argv[1])['seen']]")" = "https://localhost:$port/media.html [(True, 0)]" ] ||
  fail "the page of another origin saw: $o"
stop_client

# ---- the notification run: a service that reads markup in bodies, signals from clients that
# did not show the notification, more notifications than the client keeps, and the badge
# beside a pop-up and a download.
# Only the first start showed notifications.
[ "$(grep -c '^capabilities' bus.log)" = 1 ] || fail "the capabilities were asked $(grep -c '^capabilities' bus.log) times"
kill "$plain_stub" 2>/dev/null
wait "$plain_stub" 2>/dev/null
"$KESTU_E2E_NOTIFY_STUB" --markup markup.log >stub-markup.log 2>&1 &
pids+=($!)
until_ok "the markup stand-in did not start: $(cat stub-markup.log)" grep -q '^ready' markup.log
phase notify
start_client
until_ok "the notification run's last notification never came: $(tail -3 markup.log)" grep -q ' summary=Eve ' markup.log
[ "$(grep -c '^capabilities' markup.log)" = 1 ] || fail "the capabilities were asked $(grep -c '^capabilities' markup.log) times"
grep -q ' summary=Markup body=a &lt; b &amp; c &lt;a href=&quot;https://example.org/&quot;&gt;link&lt;/a&gt; actions=' markup.log ||
  fail "the body went to a markup service as: $(grep ' summary=Markup ' markup.log)"
nid() { grep " summary=$1 " markup.log | head -1 | cut -d' ' -f2; }
stub() { gdbus call --session --dest org.freedesktop.Notifications --object-path /org/freedesktop/Notifications \
  --method "org.kestu.Test.$1" "${@:2}" >/dev/null || fail "the stand-in's $1 ${*:2} failed"; }
# Forged by another client: ignored. The oldest of more than a hundred: forgotten. Then real clicks.
stub Forge ActionInvoked "$(nid Dee)" default
stub Forge NotificationClosed "$(nid Dee)" closed
stub Invoke "$(nid Old)" default
stub Invoke "$(nid Dee)" default
stub Invoke "$(nid Eve)" default
until_ok "the click on Eve never reached the page" grep -q Eve report.json.clicks
r=$(cat report.json.clicks)
[ "$(json "$r" "['clicks'],json.loads(sys.argv[1])['closes']")" = "['Dee', 'Eve'] []" ] ||
  fail "the page's notifications saw (forged signals or a forgotten record acted on): $r"
# The unread marker belongs to the main window's chat page: a pop-up's titles change nothing,
# and a download's progress leaves the urgency alone.
report titled
x click Tovra 300 300 || fail "could not click the chat page"
report urgent
until_ok "no download notification: $(tail -3 markup.log)" grep -q 'summary=Download complete' markup.log
grep -q 'summary=Download complete body=R&amp;D.txt actions=' markup.log ||
  fail "the download's name went to a markup service as: $(grep 'summary=Download complete' markup.log)"
launcher=$(grep '^launcher application://Tovra.desktop' markup.log)
got=$(echo "$launcher" | grep 'progress=- progress-visible=-' | sed 's/^launcher [^ ]* //' | cut -d' ' -f1-3 | tr '\n' '|')
[ "$got" = "count=5 visible=1 urgent=0|count=0 visible=0 urgent=1|" ] || fail "the launcher badge went: $got"
echo "$launcher" | grep -v 'progress=- progress-visible=-' | grep -q 'urgent=-' || fail "no download progress on the launcher: $launcher"
echo "$launcher" | grep -v 'progress=- progress-visible=-' | grep -v -q 'urgent=-' &&
  fail "a progress update touched the urgency: $launcher"
until_ok "the pop-up did not close" test "$(x count Tovra)" = 1
stop_client

"$TOVRA_RELEASE_LOOPBACK" --reset-permissions >reset.log 2>&1 || fail "--reset-permissions failed: $(cat reset.log)"
[ -e "$XDG_DATA_HOME/com.quenfo.tovra/site-permissions" ] && fail "--reset-permissions kept the answers"
cleanup
rm -rf "$work"
echo PASS
