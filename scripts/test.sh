#!/usr/bin/env bash
# Builds Dyadex and runs every test under Wine and one Xvfb display; then
# builds the console runner and the logic's tests natively, in
# build-dir/native, and runs those tests natively too.
# On a fresh Debian machine it first installs what the build needs; run again,
# it skips whatever is already in place. Usage: scripts/test.sh [build-dir]
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
# Wine wants an absolute prefix, so a relative build dir is made absolute.
build=$(realpath -m "${1:-$top/build}")

. "$top/scripts/packages.sh"
. "$top/scripts/wineprefix.sh"
. "$top/scripts/native.sh"
# Tests see the fonts users get: Wine's own (MS Sans Serif, Marlett for the
# caption buttons) and Liberation Sans for Arial. The native build takes
# the host compiler (and GoogleTest from the same sources); the native
# runner's test reads file attributes with getfattr and copies a git
# repository.
ensure_packages cmake ninja-build g++-mingw-w64-x86-64 wine wine64 xvfb xauth googletest \
  fonts-wine fonts-liberation g++ attr git

export WINEPREFIX=$build/wineprefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$build"

# The prefix is made once per build tree; the marker says it is complete
# (its number changes when the settings below do).
marker="$WINEPREFIX/.dyadex-ready-3"
if [ ! -f "$marker" ]; then
  echo "Creating the test Wine prefix in $WINEPREFIX"
  rm -rf "$WINEPREFIX"
  wineboot --init >/dev/null 2>&1 || wine wineboot --init >/dev/null 2>&1
  wineserver -w
  set_wine_fonts
  # Xvfb has no window manager: Wine would wait two seconds for every
  # managed window to be withdrawn; unmanaged windows close at once.
  wine reg add 'HKCU\Software\Wine\X11 Driver' \
    /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
  wineserver -w
  touch "$marker"
fi
# Prefixes made before dotfiles were ordinary files get it without being remade.
if [ ! -f "$WINEPREFIX/.dyadex-dotfiles-1" ]; then
  set_wine_dotfiles
  wineserver -w
fi

if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$top" -B "$build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64.cmake"
fi
cmake --build "$build"
# The Wine suite compares the native runner with the Wine one, so it is
# built first.
build_native "$build"

# Inside one Xvfb display: start Wine's server, services and desktop window
# first, with their output to /dev/null, so that no test leaves them holding
# CTest's output pipe, and so each test skips their start-up.
status=0
# Program Manager's groups become desktop menu entries: the setup tests'
# go to the build tree's own XDG folders, never the machine's menus.
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  export XDG_DATA_HOME="$1/xdg/data" XDG_CONFIG_HOME="$1/xdg/config"
  wineserver -p </dev/null >/dev/null 2>&1
  wine rundll32.exe user32.dll,GetDesktopWindow </dev/null >/dev/null 2>&1
  cd "$1" && ctest --output-on-failure -j "$(nproc)"
  status=$?
  wineserver -k >/dev/null 2>&1
  exit $status' bash "$build" || status=$?
# The native tests need no display and no Wine.
(cd "$build/native" && ctest --output-on-failure -j "$(nproc)") || status=$?
exit $status
