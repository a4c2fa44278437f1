#!/usr/bin/env bash
# WebKitWebDriver starts the program itself and is driven over a loopback port by
# webdriver/drive.js: the real client (session, URL, what its local page reads through the app
# and tray namespaces, Close Window, quit) as built, and two copies of it whose packaging
# marker is patched to "DEB" by the marker tool and damaged by hand; the WebDriver
# scenario host (the whole round of commands, quit), and the host once more with automation
# not asked for, which must refuse the session. One driver per program, stopped after it.
set -u
fail() { echo "FAIL: $*"; exit 1; }
here=$(cd "$(dirname "$0")/.." && pwd)
client="$here/webdriver"
driver_bin=${WEBKIT_WEBDRIVER:-/usr/bin/WebKitWebDriver}
[ -x "$driver_bin" ] || fail "no WebKitWebDriver at $driver_bin (package webkit2gtk-driver)"
[ -x "${KESTU_E2E_WEBDRIVER_HOST:-}" ] || fail "KESTU_E2E_WEBDRIVER_HOST is not an executable"
[ -x "${KESTU_BUNDLE_MARKER_TOOL:-}" ] || fail "KESTU_BUNDLE_MARKER_TOOL is not an executable"
if [ ! -d "$client/node_modules/selenium-webdriver" ]; then
  (cd "$client" && npm ci --no-audit --no-fund --loglevel=error) >/dev/null 2>&1 ||
    fail "selenium-webdriver is not installed and npm ci failed"
fi

# WebKitGTK 2.50 never answers a screenshot of a static page with the non-DMABUF renderer.
unset WEBKIT_DISABLE_DMABUF_RENDERER
export HOME=$(mktemp -d)
log="$HOME/driver.log"
# Directories of the client's own choosing, which its page must then report: data and config
# from the XDG variables, downloads from user-dirs.dirs in the config directory.
export XDG_DATA_HOME="$HOME/data-home" XDG_CONFIG_HOME="$HOME/config-home"
mkdir -p "$XDG_CONFIG_HOME"
echo 'XDG_DOWNLOAD_DIR="$HOME/Fetched"' > "$XDG_CONFIG_HOME/user-dirs.dirs"

driver_pid=
stop_driver() {
  [ -n "$driver_pid" ] || return 0
  # What the driver started (the program) goes first, then the driver; all by their ids.
  for child in $(pgrep -P "$driver_pid"); do kill "$child" 2>/dev/null; done
  kill "$driver_pid" 2>/dev/null
  wait "$driver_pid" 2>/dev/null
  driver_pid=
}
trap 'stop_driver; rm -rf "$HOME"' EXIT

free_port() {
  node -e "const s = require('net').createServer();
s.listen(0, '127.0.0.1', () => { console.log(s.address().port); s.close(); });"
}

# Sets driver_pid and driver_url (not in a subshell, so that the pid stays known here).
driver_url=
start_driver() {
  local port
  for _ in 1 2 3; do
    port=$(free_port) || fail "no free loopback port"
    # The driver hands its own environment to the program it starts.
    KESTU_WEBVIEW_AUTOMATION=$automation "$driver_bin" --host=127.0.0.1 --port="$port" >>"$log" 2>&1 &
    driver_pid=$!
    for _ in $(seq 1 600); do
      if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
        driver_url="http://127.0.0.1:$port"
        return 0
      fi
      kill -0 "$driver_pid" 2>/dev/null || break
      sleep 0.1
    done
    kill "$driver_pid" 2>/dev/null
    wait "$driver_pid" 2>/dev/null
    driver_pid=
  done
  return 1
}

# Once the session has ended the program must be gone (closed by itself or by the driver).
program_gone() {
  for _ in $(seq 1 600); do
    [ -z "$(pgrep -P "$driver_pid")" ] && return 0
    sleep 0.1
  done
  return 1
}

drive() {
  local name=$1 binary=$2 browser=$3 version=$4 mode=$5 automation=$6 bundle=${7:-appimage} out
  start_driver || fail "$name: WebKitWebDriver did not listen: $(cat "$log")"
  out=$(node "$client/drive.js" "$driver_url" "$driver_pid" "$binary" "$browser" "$version" "$mode" "$bundle" 2>&1)
  echo "$out" | sed "s/^/$name: /"
  [ "$(echo "$out" | tail -n 1)" = PASS ] || fail "$name: $(echo "$out" | tail -n 1) (driver log: $(tail -n 20 "$log"))"
  [ "$mode" = refused ] || program_gone || fail "$name: the program still runs 60 s after the session ended"
  stop_driver
  # The program's standard error reaches the driver's, so sanitizer reports land in the log.
  if grep -qE "ERROR: (Address|Thread|Leak)Sanitizer|runtime error:" "$log"; then
    fail "$name: sanitizer report: $(grep -m1 -A8 -E "Sanitizer|runtime error:" "$log")"
  fi
}

# The package test (tovra_package.sh) hands over the client it installed: only that is driven.
if [ -n "${TOVRA_INSTALLED:-}" ]; then
  drive installed "$TOVRA_INSTALLED" Tovra "${TOVRA_PACKAGE_VERSION:-0.1.0}" app true deb
  echo PASS
  exit 0
fi
drive tovra "$TOVRA_RELEASE" Tovra 0.1.0 app true appimage

# The client as a deb package would carry it: the marker tool rewrites the code in a copy.
deb="$HOME/tovra-deb"
cp "$TOVRA_RELEASE" "$deb" || fail "cannot copy $TOVRA_RELEASE"
"$KESTU_BUNDLE_MARKER_TOOL" "$deb" DEB || fail "the marker tool did not patch a copy of the client"
drive tovra-deb "$deb" Tovra 0.1.0 app true deb
rm -f "$deb"
# A damaged marker (one byte of its fixed text changed) names no packaging kind; the tool
# then finds no marker to patch.
damaged="$HOME/tovra-damaged"
cp "$TOVRA_RELEASE" "$damaged" || fail "cannot copy $TOVRA_RELEASE"
perl -0777 -pi -e '$n = s/__KESTU_BUNDLE_TYPE_VAR_APP/__KESTU_BUNXLE_TYPE_VAR_APP/g; END { exit($n == 1 ? 0 : 3) }' \
  "$damaged" || fail "the client's marker was not found exactly once to damage"
if "$KESTU_BUNDLE_MARKER_TOOL" "$damaged" DEB 2>/dev/null; then fail "the marker tool patched a damaged marker"; fi
drive tovra-damaged "$damaged" Tovra 0.1.0 app true null
rm -f "$damaged"
drive host "$KESTU_E2E_WEBDRIVER_HOST" "Kestu E2E" 2.5.7 host true
# Automation is on only for exactly "true".
drive host-without-automation "$KESTU_E2E_WEBDRIVER_HOST" "Kestu E2E" 2.5.7 refused TRUE
echo PASS
