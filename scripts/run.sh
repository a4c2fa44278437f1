#!/usr/bin/env bash
# Installs what is missing, builds in Release and starts the Tovra client.
#   scripts/run.sh          the client, against the real service
#   scripts/run.sh --demo   the client against the loopback demo service of the tests
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
if [ "${1:-}" != --demo ]; then
  build=${BUILD_DIR:-$root/build-release}
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTU_BUILD_TESTS=OFF -DKESTU_BUILD_BENCH=OFF >/dev/null
  cmake --build "$build" -j "$(nproc)" --target tovra_release
  exec "$build/src/tovra/tovra_release"
fi

# The demo: the stand-in service (tests/e2e/tools) on 127.0.0.1 with a throw-away CA that only
# this client process trusts, and the client built for it.
build=${BUILD_DIR:-$root/build-demo}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTU_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target tovra_release_loopback kestu_e2e_tls_trust
port=$(sed -n 's/^set(KESTU_E2E_SERVICE_PORT \([0-9]*\))$/\1/p' "$root/tests/e2e/CMakeLists.txt")
demo=$build/demo
"$root/tests/e2e/tools/make_certs.sh" "$demo/certs" "Tovra demo CA"
python3 "$root/tests/e2e/tools/https_server.py" --dir "$root/tests/e2e/tools/demo" --port "$port" \
  --cert "$demo/certs/cert.pem" --key "$demo/certs/key.pem" --log "$demo/requests.log" &
service=$!
trap 'kill $service 2>/dev/null' EXIT
echo "demo service on https://127.0.0.1:$port (requests in $demo/requests.log)"
KESTU_E2E_CA_FILE=$demo/certs/ca.pem LD_PRELOAD=$build/tests/e2e/libkestu_e2e_tls_trust.so \
  "$build/tests/e2e/tovra_release_loopback"
