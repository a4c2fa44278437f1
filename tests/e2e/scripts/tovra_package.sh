#!/usr/bin/env bash
# The Debian package, built from this tree with the loopback client in it: the same bytes when
# it is built again, its control data, its files, the desktop entry and AppStream checks,
# lintian; then installed into a throw-away root, whose /usr/bin/tovra must reach the loopback
# chat service with a window whose WM_CLASS the desktop entry names, and whose local page
# (driven over WebDriver) must read the bundle type "deb" and name the installed desktop entry
# as the one its launcher requests address.
set -u
fail() { echo "FAIL: $* (logs in $work)"; exit 1; }
. "$KESTU_E2E_DIR/tools/client_lib.sh"
begin_work
for tool in cpack dpkg-deb desktop-file-validate appstreamcli lintian; do
  command -v $tool >/dev/null || fail "$tool is missing (scripts/setup.sh installs it)"
done

cpack --config "$TOVRA_CPACK_LOOPBACK_CONFIG" -B "$work/out" >cpack.log 2>&1 || fail "cpack failed: $(tail -5 cpack.log)"
version=$TOVRA_PACKAGE_VERSION
deb=$work/out/tovra_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || fail "no $(basename "$deb"); cpack wrote: $(ls "$work/out")"

# The same tree packs to the same bytes. The build is the same, so only the package step runs
# again; where the bytes differ, the listings and then the files say where.
cpack --config "$TOVRA_CPACK_LOOPBACK_CONFIG" -B "$work/again" >cpack-again.log 2>&1 ||
  fail "the second cpack failed: $(tail -5 cpack-again.log)"
again=$work/again/$(basename "$deb")
# listing <deb>: every member of the package's two archives with its mode, owner, size and time.
listing() {
  for part in --ctrl-tarfile --fsys-tarfile; do
    dpkg-deb $part "$1" | python3 -c "import sys, tarfile
for m in tarfile.open(fileobj=sys.stdin.buffer, mode='r|'):
    print('$part', m.name, oct(m.mode), m.uid, m.gid, m.uname, m.gname, m.size, m.mtime)"
  done
}
if ! cmp -s "$deb" "$again"; then
  listing "$deb" >listing-1.txt
  listing "$again" >listing-2.txt
  mkdir files-1 files-2 && dpkg-deb -R "$deb" files-1 && dpkg-deb -R "$again" files-2
  fail "two packages of one tree differ: $(diff listing-1.txt listing-2.txt | head -20) $(diff -rq files-1 files-2 | head -20)"
fi
# Every time stamp in it is SOURCE_DATE_EPOCH's, by default the tree's last commit (the
# changelog's release date where there is no git history), not the time of the build.
if [ -n "${SOURCE_DATE_EPOCH:-}" ]; then
  epoch=$SOURCE_DATE_EPOCH
elif ! epoch=$(git -C "$KESTU_E2E_DIR" log -1 --format=%ct 2>/dev/null); then
  epoch=$(date -d "$(dpkg-deb --fsys-tarfile "$deb" | tar -xOf - ./usr/share/doc/tovra/changelog.gz | zcat |
    sed -n 's/^ -- .*>  //p' | head -1)" +%s)
fi
stamps=$(listing "$deb" | awk '{ print $NF }' | sort -u | tr '\n' ' ')
[ "$stamps" = "$epoch " ] || fail "the package's files carry the times $stamps, not $epoch"
# A SOURCE_DATE_EPOCH of the caller's is the one used.
SOURCE_DATE_EPOCH=1700000000 cpack --config "$TOVRA_CPACK_LOOPBACK_CONFIG" -B "$work/given" >cpack-given.log 2>&1 ||
  fail "cpack with SOURCE_DATE_EPOCH failed: $(tail -5 cpack-given.log)"
stamps=$(listing "$work/given/$(basename "$deb")" | awk '{ print $NF }' | sort -u | tr '\n' ' ')
[ "$stamps" = "1700000000 " ] || fail "with SOURCE_DATE_EPOCH=1700000000 the package's files carry the times $stamps"
# The archive's members in one order whatever the directories' order on disk, and the program
# free of the paths of the trees it was built in.
dpkg-deb --fsys-tarfile "$deb" | tar -t >members.txt
LC_ALL=C sort -c members.txt 2>/dev/null || fail "the package's members are not in sorted order: $(cat members.txt)"
mkdir program && dpkg-deb -x "$deb" program || fail "dpkg-deb -x failed"
for tree in "$(cd "$KESTU_E2E_DIR/../.." && pwd)" "$(dirname "$TOVRA_CPACK_LOOPBACK_CONFIG")"; do
  grep -qaF "$tree" program/usr/bin/tovra && fail "the packaged program names the tree $tree"
done
rm -rf program again given

# Control data. The dependencies are dpkg-shlibdeps's: versioned, and the web view's among them.
field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = tovra ] || fail "package name $(field Package)"
[ "$(field Version)" = "$version" ] || fail "package version $(field Version), not $version"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "architecture $(field Architecture)"
depends=$(field Depends)
for lib in libwebkit2gtk-4.1-0 libgtk-3-0 libc6 libstdc++6; do
  grep -qE "(^|, )${lib//+/\\+} \(>= [^)]+\)" <<<"$depends" || fail "Depends has no versioned $lib: $depends"
done
dpkg-deb --info "$deb" >info.txt || fail "dpkg-deb --info failed"

# The files, exactly.
dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ { print $6 }' | sort >contents.txt
icons=./usr/share/icons/hicolor
id=com.quenfo.tovra
{
  echo ./usr/bin/tovra
  echo ./usr/share/applications/Tovra.desktop
  echo ./usr/share/doc/tovra/changelog.gz
  echo ./usr/share/doc/tovra/copyright
  for s in 16 32 48 64 128 256; do echo "$icons/${s}x$s/apps/$id.png"; done
  echo "$icons/scalable/apps/$id.svg"
  echo ./usr/share/man/man1/tovra.1.gz
  echo "./usr/share/metainfo/$id.metainfo.xml"
} | sort >expected.txt
diff expected.txt contents.txt >contents.diff || fail "package files differ from the expected ones: $(cat contents.diff)"

root=$work/root
dpkg -x "$deb" "$root" || fail "dpkg -x failed"
entry=$root/usr/share/applications/Tovra.desktop
# Debian's desktop-file-validate (0.26) predates the entry format's SingleMainWindow key (1.5) and
# reports it as an unknown key; that one report is expected, every other fails the test.
desktop-file-validate "$entry" >validate.log 2>&1
grep -v 'file contains key "SingleMainWindow" in group "Desktop Entry", but keys extending the format should start with "X-"' \
  validate.log >validate-rest.log
[ -s validate-rest.log ] && fail "desktop-file-validate: $(cat validate-rest.log)"
key() { sed -n "s/^$1=//p" "$entry"; }
[ "$(key Exec)" = "tovra %U" ] || fail "Exec=$(key Exec)"
[ "$(key MimeType)" = "x-scheme-handler/tovra;" ] || fail "MimeType=$(key MimeType)"
[ "$(key SingleMainWindow)" = true ] && [ "$(key X-GNOME-UsesNotifications)" = true ] ||
  fail "SingleMainWindow=$(key SingleMainWindow) X-GNOME-UsesNotifications=$(key X-GNOME-UsesNotifications)"
[ "$(key Icon)" = "$id" ] || fail "Icon=$(key Icon)"
[ "$(key Categories)" = "Network;InstantMessaging;Chat;" ] || fail "Categories=$(key Categories)"
for k in Name GenericName Comment StartupNotify StartupWMClass Terminal; do [ -n "$(key $k)" ] || fail "no $k"; done
appstreamcli validate --no-net --strict "$root/usr/share/metainfo/$id.metainfo.xml" >appstream.log 2>&1 ||
  fail "appstreamcli validate: $(cat appstream.log)"
appstreamcli validate-tree --no-net --strict "$root" >appstream-tree.log 2>&1 ||
  fail "appstreamcli validate-tree: $(cat appstream-tree.log)"
grep -q "<release version=\"$version\"" "$root/usr/share/metainfo/$id.metainfo.xml" || fail "no release entry for $version"
# The screenshot is the one the tests take (packaging/), published on the service's site, and
# problems go to a bug tracker.
python3 - "$root/usr/share/metainfo/$id.metainfo.xml" "$KESTU_E2E_DIR/../../packaging" <<'PY' ||
import os, sys, xml.etree.ElementTree as ET
c = ET.parse(sys.argv[1]).getroot()
images = c.findall("./screenshots/screenshot/image")
bugs = [u.text for u in c.findall("./url[@type='bugtracker']")]
ok = len(images) == 1 and images[0].text.startswith("https://") and bugs and bugs[0].startswith("https://")
ok = ok and os.path.isfile(os.path.join(sys.argv[2], os.path.basename(images[0].text)))
sys.exit(0 if ok else 1)
PY
  fail "the metainfo's screenshot or bug tracker: $(grep -E 'image|bugtracker' "$root/usr/share/metainfo/$id.metainfo.xml")"
# Every PNG is as large as its folder says.
for s in 16 32 48 64 128 256; do
  got=$(python3 -c "import struct,sys; d=open(sys.argv[1],'rb').read(24); print('%dx%d' % struct.unpack('>II', d[16:24]))" \
    "$root/usr/share/icons/hicolor/${s}x$s/apps/$id.png") || fail "cannot read the ${s}px icon"
  [ "$got" = "${s}x$s" ] || fail "the ${s}x$s icon is $got"
done
# Both tags are about how the framework is compiled, not about the package: a build with
# dpkg-buildflags' flags (see the README) has neither. Any other tag fails the test.
lintian --fail-on error,warning,info --suppress-tags hardening-no-bindnow,hardening-no-fortify-functions \
  "$deb" >lintian.log 2>&1 || fail "lintian: $(grep -v 'root privileges' lintian.log)"

# The installed program reads its packaging kind from the marker the package step patched.
[ "$(grep -c __KESTU_BUNDLE_TYPE_VAR_DEB "$root/usr/bin/tovra")" = 1 ] || fail "the installed program's marker is not DEB"

# The installed program against the loopback service, trusted through the test CA.
export HOME=$work/home
mkdir -p "$HOME"
"$KESTU_E2E_DIR/tools/make_certs.sh" . "Kestu e2e CA" || fail "could not make the certificates"
serve_https "$KESTU_E2E_DIR/pages/bridge/service"

KESTU_E2E_CA_FILE=$work/ca.pem LD_PRELOAD=$KESTU_E2E_TLS_TRUST "$root/usr/bin/tovra" >client.log 2>&1 &
client=$!
pids+=($client)
for _ in $(seq 1 600); do
  [ -f report.json ] && break
  kill -0 $client 2>/dev/null || fail "the installed client ended early: $(cat client.log)"
  sleep 0.1
done
[ -f report.json ] || fail "the chat page never reported; service saw: $(cat requests.log 2>/dev/null)"
python3 - "$(cat report.json)" "$port" <<'PY' || fail "the chat page found: $(cat report.json)"
import json, sys
r = json.loads(sys.argv[1])
sys.exit(0 if r.get("url") == f"https://127.0.0.1:{sys.argv[2]}/chat.html" and r.get("isKestu") is True else 1)
PY

# What a launcher matches the window against: both parts of WM_CLASS name the entry's class.
wm_class=$("$KESTU_E2E_XCLIENT" class Tovra 60) || fail "no WM_CLASS on the installed client's window"
want=$(key StartupWMClass)
[ "$wm_class" = "$want $want" ] || fail "the window's WM_CLASS is \"$wm_class\"; the desktop entry says StartupWMClass=$want"

close_client $client

# The automation interface: the installed program's own page reads "deb" and its name, the
# launcher entry that its badge requests address must be the installed desktop file, and its
# resource directory is the installed program's.
TOVRA_INSTALLED=$root/usr/bin/tovra KESTU_E2E_DESKTOP_ENTRIES=$root/usr/share/applications \
  KESTU_E2E_RESOURCE_DIR=/usr/lib/Tovra bash "$KESTU_E2E_DIR/scripts/webdriver.sh" >webdriver.log 2>&1 ||
  fail "WebDriver on the installed client: $(tail -3 webdriver.log)"
grep -qx PASS webdriver.log || fail "WebDriver on the installed client gave no verdict: $(tail -3 webdriver.log)"
cleanup
rm -rf "$work"
echo PASS
