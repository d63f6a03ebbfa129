#!/usr/bin/env bash
# Builds the distribution of Dyadex and starts its setup program, dyasetup,
# in your own Wine prefix. Usage: scripts/install.sh
# On a fresh Debian machine it first installs what it needs; the build goes
# to build-run/ (or $DYADEX_BUILD), the distribution to its dist/.
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "install: no display to show the setup wizard on; start it from a desktop session" >&2
  exit 1
fi
if [ $# -ne 0 ]; then
  echo "usage: $0" >&2
  exit 2
fi

. "$top/scripts/packages.sh"
. "$top/scripts/wineprefix.sh"
ensure_packages cmake ninja-build g++-mingw-w64-x86-64 wine wine64 fonts-liberation

# The distribution builder runs under Wine while the build runs: in the
# prefix the program is installed into.
use_wine_prefix
build=${DYADEX_BUILD:-$top/build-run}
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$top" -B "$build" -G Ninja -DBUILD_TESTING=OFF \
    -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64.cmake" >&2
fi
cmake --build "$build" --target distribution >&2

cd "$build/dist"
exec wine dyasetup.exe
