#!/usr/bin/env bash
# Takes docs/screenshot.png: Dyadex on its demonstration trees, on a virtual
# display, after a Preview. The demonstration is reconciled when it opens;
# then a few files change on both sides, F7 previews them, and the shot
# shows what a reconcile would do. Then it opens Edit task on the options
# page and takes docs/edittask.png of that dialog. Installs what it needs
# (Xvfb, xdotool, xwd, ImageMagick) besides what scripts/dyadex.sh installs.
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$top/docs/screenshot.png}
dialog_out=$(dirname "$out")/edittask.png

. "$top/scripts/packages.sh"
ensure_packages xvfb xauth xdotool x11-apps x11-utils imagemagick
mkdir -p "$(dirname "$out")"

# A demonstration of its own, made afresh for the shot.
demo_home=$(mktemp -d /tmp/DXSHXXXX)  # an 8.3 name, shown whole in the bars
trap 'rm -rf "$demo_home"' EXIT
export DYADEX_DEMO=$demo_home/demo

xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  top=$1 out=$2 dialog_out=$3
  "$top/scripts/dyadex.sh" &
  pid=$!
  # The caption names the script once it is open; the run follows at once.
  for _ in $(seq 1 240); do
    xwininfo -root -tree 2>/dev/null | grep -q "Dyadex - " && break
    kill -0 $pid 2>/dev/null || { echo "dyadex ended early" >&2; exit 1; }
    sleep 0.5
  done
  sleep 5
  # Room for every column of the file list.
  frame=$(xdotool search --name "^Dyadex - " | head -1)
  xdotool windowsize "$frame" 820 520
  sleep 1
  # Work for a Preview: an update and a new file each way, a new directory.
  demo=$DYADEX_DEMO
  printf "Budget 2026, revised\r\n" > "$demo/DOCS/BUDGET.TXT"
  printf "Call the plumber\r\n" > "$demo/BACKUP/TODO.TXT"
  mkdir -p "$demo/DOCS/PHOTOS"
  printf "not really a photo\r\n" > "$demo/DOCS/PHOTOS/BEACH.JPG"
  touch -d "2026-03-01 08:00" "$demo/BACKUP/PLANS.TXT"
  printf "Old plans, kept\r\n" > "$demo/DOCS/PLANS.TXT"
  touch -d "2026-06-01 12:00" "$demo/DOCS/PLANS.TXT"
  xdotool windowfocus "$frame"
  sleep 0.5
  xdotool key F7
  sleep 5
  # Only the program: the bare display around it is cut off.
  xwd -root -silent | convert xwd:- -trim +repage png:"$out"
  # Setup, Edit task, and Alt+5 for its options page.
  xdotool windowfocus "$frame"
  xdotool key alt+t e
  for _ in $(seq 1 20); do
    dialog=$(xdotool search --name "^Edit task settings" | head -1)
    [ -n "$dialog" ] && break
    sleep 0.5
  done
  [ -n "$dialog" ] || { echo "no Edit task dialog" >&2; exit 1; }
  sleep 1
  xdotool key alt+5
  sleep 1
  xwd -id "$dialog" -silent | convert xwd:- png:"$dialog_out"
  xdotool key Escape
  wine_pid=$pid
  kill $wine_pid 2>/dev/null || true
  WINEPREFIX=${XDG_DATA_HOME:-$HOME/.local/share}/dyadex/wineprefix wineserver -k 2>/dev/null || true
  wait $wine_pid 2>/dev/null || true' bash "$top" "$out" "$dialog_out"
echo "Saved $out and $dialog_out"
