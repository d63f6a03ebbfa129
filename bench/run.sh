#!/usr/bin/env bash
# Builds the preview benchmark on its own and runs it under Wine.
# Usage: bench/run.sh [build-dir] [rounds]
# The trees are made (by maketrees.py) under /tmp/DXBENCH, Z:\tmp\DXBENCH to
# the program, on the first run and kept for the next; DYADEX_BENCH_CLEAN=1
# removes them afterwards.
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build-bench}
rounds=${2:-3}
work=/tmp/DXBENCH

if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$top/bench" -B "$build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64.cmake"
fi
cmake --build "$build" --target preview_bench

export WINEPREFIX=$build/wineprefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$WINEPREFIX/.dyadex-ready" ]; then
  wineboot --init >/dev/null 2>&1 || wine wineboot --init >/dev/null 2>&1
  wineserver -w
  touch "$WINEPREFIX/.dyadex-ready"
fi

python3 "$top/bench/maketrees.py" "$work"

echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//'), $(wine --version 2>/dev/null)"
status=0
wine "$build/preview_bench.exe" 'Z:\tmp\DXBENCH' "$rounds" || status=$?
wineserver -w
if [ "${DYADEX_BENCH_CLEAN:-0}" = 1 ]; then rm -rf "$work"; fi
exit $status
