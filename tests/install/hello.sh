#!/usr/bin/env bash
# The example application examples/hello, built one way and run under the test's display:
#   hello.sh subdirectory <program>   the program this tree built (add_subdirectory)
#   hello.sh prefix                   built against `cmake --install` of this tree into a prefix,
#                                     whose headers must also compile with kestu.pc's flags alone
#   hello.sh package                  built from the unpacked libkestu-dev package, which must
#                                     also pass lintian and carry a kestu.pc a program links with
# It passes when the program prints the answer its page got from the command `greet` and ends
# with status 0. The tree, its tools and its settings come in KESTU_INSTALL_* variables.
set -u
work=$(mktemp -d)
cleanup() { rm -rf "$work"; }
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }
seconds() { echo "$1: $(( $(date +%s) - $2 )) s"; }

# build_against <prefix>: the example as a project of its own, found through CMAKE_PREFIX_PATH
# (find_package(Kestu 0.1 REQUIRED)); the framework's libraries are linked as installed.
build_against() {
  local start; start=$(date +%s)
  cmake -S "$KESTU_INSTALL_SOURCE/examples/hello" -B "$work/hello" -G Ninja -DCMAKE_PREFIX_PATH="$1" \
    -DCMAKE_CXX_COMPILER="$KESTU_INSTALL_CXX" ${KESTU_INSTALL_LAUNCHER:+-DCMAKE_CXX_COMPILER_LAUNCHER="$KESTU_INSTALL_LAUNCHER"} \
    ${KESTU_INSTALL_LINKER:+-DCMAKE_EXE_LINKER_FLAGS=-fuse-ld="$KESTU_INSTALL_LINKER"} >"$work/configure.log" 2>&1 \
    || fail "configuring the example failed: $(tail -20 "$work/configure.log")"
  cmake --build "$work/hello" >"$work/build.log" 2>&1 || fail "building the example failed: $(tail -30 "$work/build.log")"
  seconds "the example's configure and build" "$start"
  program=$work/hello/hello
}

run_hello() {
  local start; start=$(date +%s)
  mkdir -p "$work/home"
  HOME=$work/home XDG_DATA_HOME=$work/home/.local/share XDG_CONFIG_HOME=$work/home/.config \
    XDG_CACHE_HOME=$work/home/.cache HELLO_EXIT_WHEN_GREETED=1 NO_AT_BRIDGE=1 \
    timeout 120 "$1" >"$work/run.log" 2>&1
  local status=$?
  cat "$work/run.log"
  seconds "the example's run" "$start"
  grep -qx 'the page was answered: "Hello, Kestu!"' "$work/run.log" || fail "the page's answer was not \"Hello, Kestu!\" (status $status)"
  [ "$status" -eq 0 ] || fail "the page was answered but the program ended with status $status"
  echo PASS
}

case ${1:-} in
  subdirectory)
    run_hello "$2"
    ;;
  prefix)
    start=$(date +%s)
    cmake --install "$KESTU_INSTALL_TREE" --component kestu_dev --prefix "$work/prefix" >"$work/install.log" 2>&1 \
      || fail "cmake --install failed: $(tail -10 "$work/install.log")"
    seconds "the install" "$start"
    # Every installed header, in one translation unit, with nothing but kestu.pc's flags: none
    # may include a file the install lacks.
    start=$(date +%s)
    export PKG_CONFIG_PATH=$work/prefix/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/pkgconfig
    (cd "$work/prefix/include" && find kestu -name '*.hpp' | sort | sed 's/.*/#include "&"/') >"$work/headers.cpp"
    [ -s "$work/headers.cpp" ] || fail "no headers were installed"
    # shellcheck disable=SC2046
    "$KESTU_INSTALL_CXX" -std=c++23 -fsyntax-only $(pkg-config --cflags kestu) "$work/headers.cpp" >"$work/headers.log" 2>&1 \
      || fail "the installed headers do not compile alone: $(head -20 "$work/headers.log")"
    seconds "the installed headers ($(wc -l <"$work/headers.cpp"))" "$start"
    build_against "$work/prefix"
    run_hello "$program"
    ;;
  package)
    for tool in cpack dpkg-deb lintian pkg-config; do
      command -v $tool >/dev/null || fail "$tool is missing (scripts/setup.sh installs it)"
    done
    start=$(date +%s)
    cpack --config "$KESTU_INSTALL_CPACK_CONFIG" -B "$work/out" >"$work/cpack.log" 2>&1 \
      || fail "cpack failed: $(tail -10 "$work/cpack.log")"
    deb=$work/out/libkestu-dev_${KESTU_INSTALL_VERSION}_$(dpkg --print-architecture).deb
    [ -f "$deb" ] || fail "no $(basename "$deb"); cpack wrote: $(ls "$work/out")"
    seconds "the package" "$start"
    [ "$(dpkg-deb --field "$deb" Package)" = libkestu-dev ] || fail "package name $(dpkg-deb --field "$deb" Package)"
    [ "$(dpkg-deb --field "$deb" Version)" = "$KESTU_INSTALL_VERSION" ] || fail "package version $(dpkg-deb --field "$deb" Version)"
    # Every tag counts, down to the informational ones.
    start=$(date +%s)
    lintian --fail-on error,warning,info --display-info "$deb" >"$work/lintian.log" 2>&1
    lintian_status=$?
    tags=$(grep -v 'root privileges' "$work/lintian.log")
    [ "$lintian_status" -eq 0 ] && [ -z "$tags" ] || fail "lintian: $tags"
    seconds "lintian" "$start"
    dpkg-deb -x "$deb" "$work/root" || fail "dpkg-deb -x failed"
    # kestu.pc of the unpacked tree names the tree it lies in.
    export PKG_CONFIG_PATH=$work/root/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/pkgconfig
    [ "$(pkg-config --modversion kestu)" = "$KESTU_INSTALL_VERSION" ] || fail "kestu.pc: $(pkg-config --modversion kestu 2>&1)"
    pkg-config --cflags kestu | grep -q -- "-I$PKG_CONFIG_PATH/../../../include" \
      || fail "kestu.pc's include directory: $(pkg-config --cflags kestu 2>&1)"
    # A program linked with kestu.pc's libraries alone, calling into the framework.
    start=$(date +%s)
    printf '%s\n' '#include "kestu/plugins/global_api.hpp"' \
      'int main() { return kestu::plugins::global_api_scripts().empty() ? 1 : 0; }' >"$work/linked.cpp"
    # shellcheck disable=SC2046
    "$KESTU_INSTALL_CXX" -std=c++23 ${KESTU_INSTALL_LINKER:+-fuse-ld="$KESTU_INSTALL_LINKER"} "$work/linked.cpp" \
      -o "$work/linked" $(pkg-config --cflags --libs kestu) >"$work/linked.log" 2>&1 \
      || fail "a program does not link with kestu.pc: $(head -20 "$work/linked.log")"
    "$work/linked" || fail "the program linked with kestu.pc found no page scripts"
    seconds "the program linked with kestu.pc" "$start"
    build_against "$work/root/usr"
    run_hello "$program"
    ;;
  *)
    fail "usage: hello.sh subdirectory <program> | prefix | package"
    ;;
esac
