#!/usr/bin/env bash
# Builds the benchmarks on their own and runs them under Wine.
# Usage: bench/run.sh [build-dir] [rounds] [preview|reconcile|all|steps|lists]
# The preview benchmark's trees are made (by maketrees.py) under
# /tmp/DXBENCH, Z:\tmp\DXBENCH to the program, on the first run and kept for
# the next. The reconcile benchmark writes into its trees, so it has its own
# under /tmp/DXRBENCH, with large files of DYADEX_BENCH_LARGE_MB MB together
# (1024 unless set). `steps` times each file-system call of a copy, over the
# first DYADEX_BENCH_STEP_FILES (3000 unless set) files of the reconcile
# benchmark's tree ONE. `lists` times the task window's lists under Xvfb on
# the preview benchmark's trees and three more pairs it makes beside them.
# DYADEX_BENCH_CLEAN=1 removes the trees afterwards.
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
# Wine refuses a relative prefix, so the build dir is made absolute.
build=$(realpath -m "${1:-$top/build-bench}")
rounds=${2:-3}
which=${3:-preview}
work=/tmp/DXBENCH
rwork=/tmp/DXRBENCH
large_mb=${DYADEX_BENCH_LARGE_MB:-1024}

if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$top/bench" -B "$build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64.cmake"
fi
case $which in
  preview) targets=(preview_bench) ;;
  reconcile) targets=(reconcile_bench) ;;
  all) targets=(preview_bench reconcile_bench) ;;
  steps) targets=(copysteps_bench) ;;
  lists) targets=(tasklists_bench) ;;
  *) echo "unknown benchmark: $which" >&2; exit 2 ;;
esac
cmake --build "$build" --target "${targets[@]}"

export WINEPREFIX=$build/wineprefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$WINEPREFIX/.dyadex-ready" ]; then
  wineboot --init >/dev/null 2>&1 || wine wineboot --init >/dev/null 2>&1
  wineserver -w
  touch "$WINEPREFIX/.dyadex-ready"
fi

echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//'), $(wine --version 2>/dev/null)"
# Other work on the machine moves every figure: say how busy it was.
echo "load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)"
status=0
if [ "$which" = steps ]; then
  python3 "$top/bench/maketrees.py" "$rwork" --large-mb "$large_mb"
  wine "$build/copysteps_bench.exe" 'Z:\tmp\DXRBENCH' \
    "${DYADEX_BENCH_STEP_FILES:-3000}" "$rounds" || status=$?
elif [ "$which" = lists ]; then
  python3 "$top/bench/maketrees.py" "$work" --lists
  xvfb-run -a -s "-screen 0 1024x768x24" \
    wine "$build/tasklists_bench.exe" 'Z:\tmp\DXBENCH' "$rounds" || status=$?
elif [ "$which" != reconcile ]; then
  python3 "$top/bench/maketrees.py" "$work"
  wine "$build/preview_bench.exe" 'Z:\tmp\DXBENCH' "$rounds" || status=$?
fi
if [ "$which" = all ] || [ "$which" = reconcile ]; then
  python3 "$top/bench/maketrees.py" "$rwork" --large-mb "$large_mb"
  echo "reconcile benchmark: large files $large_mb MB together"
  wine "$build/reconcile_bench.exe" 'Z:\tmp\DXRBENCH' "$rounds" || status=$?
fi
wineserver -w
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
if [ "${DYADEX_BENCH_CLEAN:-0}" = 1 ]; then rm -rf "$work" "$rwork"; fi
exit $status
