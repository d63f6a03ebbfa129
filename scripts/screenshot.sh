#!/usr/bin/env bash
# Takes docs/screenshot.png: Dyadex on its demonstration trees, on a virtual
# display, once the run has filled the task window. Installs what it needs
# (Xvfb, xwd, ImageMagick) besides what scripts/dyadex.sh installs.
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$top/docs/screenshot.png}

. "$top/scripts/packages.sh"
ensure_packages xvfb xauth x11-apps x11-utils imagemagick
mkdir -p "$(dirname "$out")"

xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  top=$1 out=$2
  "$top/scripts/dyadex.sh" &
  pid=$!
  # The caption names the script once it is open; the run follows at once.
  for _ in $(seq 1 240); do
    xwininfo -root -tree 2>/dev/null | grep -q "Dyadex - " && break
    kill -0 $pid 2>/dev/null || { echo "dyadex ended early" >&2; exit 1; }
    sleep 0.5
  done
  sleep 5
  # Only the program: the bare display around it is cut off.
  xwd -root -silent | convert xwd:- -trim +repage png:"$out"
  wine_pid=$pid
  kill $wine_pid 2>/dev/null || true
  WINEPREFIX=${XDG_DATA_HOME:-$HOME/.local/share}/dyadex/wineprefix wineserver -k 2>/dev/null || true
  wait $wine_pid 2>/dev/null || true' bash "$top" "$out"
echo "Saved $out"
