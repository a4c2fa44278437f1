#!/usr/bin/env bash
# Installs what is missing, builds in Release and starts the Tovra client.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
build=${BUILD_DIR:-$root/build-release}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTU_BUILD_TESTS=OFF -DKESTU_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target tovra_release
exec "$build/src/tovra/tovra_release"
