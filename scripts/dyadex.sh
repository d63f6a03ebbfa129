#!/usr/bin/env bash
# Starts Dyadex under Wine. Usage: scripts/dyadex.sh [script.dyx]
# Given a script (a Linux path), Dyadex opens it and reconciles it at once.
# Given nothing, it opens a small demonstration pair of trees in
# ~/.local/share/dyadex/demo ($DYADEX_DEMO when set), made the first time
# and whenever a piece of it is missing; what is there is never deleted,
# since a running copy may have it open. On a fresh Debian machine it first
# installs what it needs and builds the program; run again, it skips that.
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
data=${XDG_DATA_HOME:-$HOME/.local/share}/dyadex

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "dyadex: no display to show windows on; start it from a desktop session, or headless as: xvfb-run -a $0 $* (xvfb-run comes with: apt-get install xvfb)" >&2
  exit 1
fi
if [ $# -gt 1 ]; then
  echo "usage: $0 [script.dyx]" >&2
  exit 2
fi
script=""
if [ $# -eq 1 ]; then
  [ -f "$1" ] || { echo "dyadex: no such script: $1" >&2; exit 2; }
  script=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
fi

. "$top/scripts/packages.sh"
. "$top/scripts/wineprefix.sh"
# Liberation Sans has the metrics the program lays its text out for (Arial);
# fonts-wine has MS Sans Serif and the caption buttons' Marlett.
ensure_packages cmake ninja-build g++-mingw-w64-x86-64 wine wine64 fonts-liberation fonts-wine >&2

exe=$(find_program dyadex "$top")
use_wine_prefix

make_demo_docs() {
  local docs=$1
  mkdir -p "$docs/LETTERS" "$docs/NOTES" "$docs/TEMP"
  printf 'Shopping: bread, milk, apples\r\n' > "$docs/NOTES/LIST.TXT"
  printf 'Dear Sam,\r\nthank you for the books.\r\n' > "$docs/LETTERS/SAM.TXT"
  printf 'Dear Jo,\r\nsee you in May.\r\n' > "$docs/LETTERS/JO.TXT"
  printf 'Budget 2026\r\n' > "$docs/BUDGET.TXT"
  # Left alone by the task's exclude masks: shown, in grey, never copied.
  printf 'Budget 2025\r\n' > "$docs/BUDGET.BAK"
  printf 'scratch\r\n' > "$docs/TEMP/SCRATCH.TXT"
  touch -d '2026-05-02 09:30' "$docs/LETTERS/JO.TXT"
}

make_demo_backup() {
  local backup=$1
  mkdir -p "$backup/LETTERS"
  printf 'Dear Jo,\r\nsee you in April.\r\n' > "$backup/LETTERS/JO.TXT"
  printf 'Old plans\r\n' > "$backup/PLANS.TXT"
  touch -d '2026-04-01 10:00' "$backup/LETTERS/JO.TXT"
}

# Base directories are 8.3; the demo's own names are, its parents may not be.
short_path() {
  local long p
  long=$(windows_path "$1")
  p=$(winepath -s "$long" 2>/dev/null) || p=""
  [ -n "$p" ] || p=$long
  printf '%s' "$p"
}

# Prints the demonstration script's path, making first whatever part of the
# demonstration is missing: each tree is filled only when it is not there.
make_demo() {
  local demo=${DYADEX_DEMO:-$data/demo}
  if [ -d "$demo/DOCS" ] && [ -d "$demo/BACKUP" ] && [ -f "$demo/DEMO.DYX" ]; then
    printf '%s' "$demo/DEMO.DYX"
    return 0
  fi
  [ -d "$demo/DOCS" ] || make_demo_docs "$demo/DOCS"
  [ -d "$demo/BACKUP" ] || make_demo_backup "$demo/BACKUP"
  local one two
  one=$(short_path "$demo/DOCS")
  two=$(short_path "$demo/BACKUP")
  # No confirmations, both trees written, sub-directories walked and made;
  # the directory TEMP and backup copies (*.BAK) are left out.
  printf '[Dyadex]\r\nVersion=2.00.16\r\nLogFileOn=0\r\nEraseOldLogs=0\r\nIsMaximised=1\r\n[Task 1]\r\nTaskName=Demo\r\nRecDir1=%s\r\nRecDir2=%s\r\nOptionsFlags=00011110000\r\nExcludeMask0=TEMP|*\r\nExcludeMask1=*|*.BAK\r\nTaskWndState=3\r\n' \
    "$one" "$two" > "$demo/DEMO.DYX"
  printf '%s' "$demo/DEMO.DYX"
}

[ -n "$script" ] || script=$(make_demo)
cd "$(dirname "$exe")"
run_wine "$exe" "$(windows_path "$script")"
