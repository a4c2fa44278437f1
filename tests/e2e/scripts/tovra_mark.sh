#!/usr/bin/env bash
# The Tovra mark on the real client's window, and its first frame, against the loopback https
# chat service:
# - run from the build tree, the window's icons (_NET_WM_ICON) are the packaged SVG rendered at
#   16, 24, 32, 48, 64, 128 and 256 pixels, pixel for pixel as gdk-pixbuf renders tovra.svg;
# - with the icon in the icon theme, as an installed client finds it, the window takes the
#   themed icon: the sizes the theme has;
# - from the moment the window maps until the chat page paints, it shows the start page's
#   background (frontend/index.html), never the theme's grey.
set -u
# A session bus of its own: a client on a shared one would hand its start to another test's.
if [ -z "${TOVRA_E2E_OWN_BUS:-}" ]; then
  TOVRA_E2E_OWN_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
fail() { echo "FAIL: $* (logs in $work)"; exit 1; }
. "$KESTU_E2E_DIR/tools/client_lib.sh"
begin_work
client_home
x() { "$KESTU_E2E_XCLIENT" "$@"; }
svg=$KESTU_E2E_DIR/../../packaging/tovra.svg
id=com.quenfo.tovra

"$KESTU_E2E_DIR/tools/make_certs.sh" . "Kestu e2e CA" || fail "could not make the certificates"
# A chat page of a colour of its own, so that the watch of the frames sees where it arrives.
mkdir site
echo '<!doctype html><title>Tovra</title><body style="margin: 0; background: #ffffff"></body>' >site/chat.html
serve_https site

client=
start_client() {
  KESTU_E2E_CA_FILE=$work/ca.pem LD_PRELOAD="$KESTU_E2E_TLS_TRUST" \
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" \
    "$TOVRA_RELEASE_LOOPBACK" >>client.log 2>&1 &
  client=$!
  pids+=($client)
  until_ok "the window never showed: $(tail -5 client.log)" x wait Tovra 1
}
# icons_match <sizes...>: the window's icons are tovra.svg rendered at these sizes (in any order).
icons_match() {
  x icons Tovra | sort >icons.txt || fail "could not read the window's icons"
  "$KESTU_E2E_ICON_PIXELS" "$svg" "$@" | sort >svg.txt || fail "could not render $svg"
  diff -u svg.txt icons.txt >icons.diff || fail "the window's icons are not tovra.svg at $*: $(cat icons.diff)"
}

# ---- from the build tree: the program's renderings, and the first frame
x frames Tovra 120 >frames.log 2>frames.err &
frames=$!
pids+=($frames)
until_ok "the frame watch did not start: $(cat frames.err)" grep -qx ready frames.log
start_client
icons_match 16 24 32 48 64 128 256
until_ok "the chat page never painted: $(cat frames.log)" grep -q ' ffffff$' frames.log
kill "$frames"
# The start page's background as its style gives it (#rgb or #rrggbb), written rrggbb.
background=$(sed -n 's/^ *background: #\([0-9a-f]*\);$/\1/p' "$KESTU_E2E_DIR/../../src/tovra/frontend/index.html")
[ ${#background} = 3 ] && background=$(echo "$background" | sed 's/./&&/g')
[ ${#background} = 6 ] || fail "no background colour in the start page: \"$background\""
# Every colour the window showed before the chat page: the start page's, from the first frame.
before=$(sed '/ ffffff$/,$d' frames.log | grep -v -x ready | cut -d' ' -f2 | sort -u | tr '\n' ' ')
[ "$before" = "$background " ] || fail "before the chat page the window showed: $before($(tr '\n' '|' <frames.log))"
close_client "$client"

# ---- installed: the icon theme has the icon (in the user's hicolor, with three of its sizes)
theme=$XDG_DATA_HOME/icons/hicolor
mkdir -p "$theme"
printf '%s\n' '[Icon Theme]' 'Name=Hicolor' 'Directories=16x16/apps,48x48/apps,256x256/apps' >"$theme/index.theme"
for s in 16 48 256; do
  printf '%s\n' "[${s}x$s/apps]" "Size=$s" 'Type=Fixed' >>"$theme/index.theme"
done
"$KESTU_E2E_ICON_RENDER" "$svg" "$theme" "$id" 16 48 256 || fail "could not render the themed icons"
start_client
icons_match 16 48 256
close_client "$client"
echo PASS
