#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing need.
# Needs root (or sudo); a machine that already has them skips the install.
#   scripts/setup.sh        what building and testing need
#   scripts/setup.sh fuzz   also clang 19, its libFuzzer runtime (fuzz/run) and clang-format-19 (.clang-format)
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config git lld
  libgtk-3-dev libwebkit2gtk-4.1-dev libsoup-3.0-dev libglib2.0-dev
  libgdk-pixbuf-2.0-dev libcairo2-dev libdbus-1-dev libbrotli-dev libxtst-dev
  nlohmann-json3-dev libfmt-dev libgtest-dev libgmock-dev
  libenchant-2-dev hunspell-en-us hunspell-de-de hunspell-fr  # spell checking: personal words; the spelling test
  libxfixes-dev libxtst-dev
  xvfb xauth dbus dbus-x11 webkit2gtk-driver
  openssl python3 curl ca-certificates
  # the package: dependencies (dpkg-shlibdeps), the icon's SVG loader, the package test's checks
  dpkg-dev librsvg2-common desktop-file-utils appstream lintian
  # the maximize test: a real window manager on a display of its own, and xprop to see it start
  openbox x11-utils
  # the accessibility test: the accessibility bus, AT-SPI read from Python, and GDK to see the screen
  at-spi2-core python3-gi gir1.2-atspi-2.0 gir1.2-gtk-3.0
  # the Wayland test: a headless compositor, and the protocol its launcher stand-in speaks
  sway libwayland-dev wayland-protocols
  valgrind  # bench/instructions: callgrind and callgrind_control
)

# libFuzzer comes with clang's runtime libraries; g++ has no counterpart.
[ "${1:-}" = fuzz ] && packages+=(clang-19 libclang-rt-19-dev clang-format-19)

missing=()
# Node.js (for the WebDriver client) may come from elsewhere than Debian; take Debian's only when none is there.
command -v node >/dev/null && command -v npm >/dev/null || packages+=(nodejs npm)
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then sudo=(); elif command -v sudo >/dev/null; then sudo=(sudo); else
  echo "setup: these packages are missing and installing them needs root: ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
