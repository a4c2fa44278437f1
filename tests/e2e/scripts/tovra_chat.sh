#!/usr/bin/env bash
# The client built for the loopback test service: its start page hands the window to
# https://127.0.0.1:<port>/chat.html, whose certificate comes from a CA made here and trusted
# for this run only, and that page finds the bridge.
set -u
# A session bus of its own: a client on a shared one would hand its start to another test's.
if [ -z "${TOVRA_E2E_OWN_BUS:-}" ]; then
  TOVRA_E2E_OWN_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
# On failure the work directory (logs, certificates) is kept and named.
fail() { echo "FAIL: $* (logs in $work)"; exit 1; }
work=$(mktemp -d)
export HOME=$work/home
mkdir -p "$HOME"
port=$KESTU_E2E_SERVICE_PORT
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; }
trap cleanup EXIT

# A CA and a certificate for 127.0.0.1 signed by it.
cd "$work" || fail "no work directory"
openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj "/CN=Kestu e2e CA" -keyout ca.key -out ca.pem \
  -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign" 2>/dev/null ||
  fail "could not make the CA"
openssl req -newkey rsa:2048 -nodes -subj "/CN=127.0.0.1" -keyout key.pem -out req.pem 2>/dev/null ||
  fail "could not make the certificate request"
printf 'subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' >ext.cnf
openssl x509 -req -in req.pem -CA ca.pem -CAkey ca.key -CAcreateserial -days 1 -extfile ext.cnf -out cert.pem \
  2>/dev/null || fail "could not sign the certificate"

python3 "$KESTU_E2E_DIR/tools/https_server.py" --dir "$KESTU_E2E_DIR/pages/bridge/service" --port "$port" \
  --cert cert.pem --key key.pem --log requests.log --report report.json >server.log 2>&1 &
pids+=($!)
for _ in $(seq 1 600); do
  python3 -c "import socket; socket.create_connection(('127.0.0.1', $port), 1)" 2>/dev/null && break
  kill -0 "${pids[0]}" 2>/dev/null || fail "the test service did not start: $(cat server.log)"
  sleep 0.1
done

# Without the test CA the client must refuse the service: the handshake fails, no page loads.
"$TOVRA_RELEASE_LOOPBACK" >untrusted.log 2>&1 &
untrusted=$!
pids+=($untrusted)
for _ in $(seq 1 600); do
  grep -q "^TLS-FAIL" requests.log 2>/dev/null && break
  kill -0 $untrusted 2>/dev/null || fail "the client ended early: $(cat untrusted.log)"
  sleep 0.1
done
grep -q "^TLS-FAIL" requests.log 2>/dev/null || fail "the client without the test CA never refused the service"
kill $untrusted; wait $untrusted 2>/dev/null
grep -q "^GET " requests.log && fail "a client without the test CA fetched: $(cat requests.log)"
: >requests.log

# The sanitizer runtime need not come first: the trust library is loaded ahead of it.
KESTU_E2E_CA_FILE=$work/ca.pem LD_PRELOAD=$KESTU_E2E_TLS_TRUST \
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" \
  "$TOVRA_RELEASE_LOOPBACK" >client.log 2>&1 &
client=$!
pids+=($client)

for _ in $(seq 1 600); do
  [ -f report.json ] && break
  kill -0 $client 2>/dev/null || fail "the client ended early: $(cat client.log)"
  sleep 0.1
done
[ -f report.json ] || fail "the chat page never reported; service saw: $(cat requests.log 2>/dev/null); client: $(tail -5 client.log)"

report=$(cat report.json)
python3 - "$report" "$port" <<'PY' || fail "the chat page found: $report"
import json, sys
r = json.loads(sys.argv[1])
want = {"url": f"https://127.0.0.1:{sys.argv[2]}/chat.html", "isKestu": True, "invoke": True,
        "window": "main", "webview": "main", "api": True}
sys.exit(0 if r == want else 1)
PY
grep -qx "GET /chat.html" requests.log || fail "the service saw no GET /chat.html: $(cat requests.log)"

"$KESTU_E2E_XCLIENT" close Tovra || fail "could not send the close request"
for _ in $(seq 1 600); do kill -0 $client 2>/dev/null || break; sleep 0.1; done
kill -0 $client 2>/dev/null && fail "still running 60 s after the close request"
wait $client; status=$?
[ $status -eq 0 ] || fail "exit status $status: $(tail -5 client.log)"
cleanup
rm -rf "$work"
echo PASS
