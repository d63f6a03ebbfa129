#!/usr/bin/env bash
# The launcher started without a script while a copy of the program already
# has the demonstration open: the second start must leave the trees as the
# first copy and its user left them. Usage: demo_launcher_test.sh <build-dir>
# (its bin). Needs a display; runs in a Wine prefix of its own, so that
# ending it ends nothing else.
set -uo pipefail

build=$1
top=$(cd "$(dirname "$0")/../.." && pwd)
dir=/tmp/DXD$$
first="" second=""
export DYADEX_BUILD=$build DYADEX_DEMO=$dir/demo DYADEX_WINEPREFIX=$dir/prefix
cleanup() {
  [ -n "$second" ] && kill -- -"$second" 2>/dev/null
  [ -n "$first" ] && kill -- -"$first" 2>/dev/null
  WINEPREFIX=$DYADEX_WINEPREFIX wineserver -k 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT
mkdir -p "$dir"

# Waits up to $1 seconds for the command after it to succeed.
wait_for() {
  local seconds=$1
  shift
  for _ in $(seq 1 $((seconds * 2))); do
    "$@" && return 0
    sleep 0.5
  done
  return 1
}
listing() { (cd "$DYADEX_DEMO" && find . -printf '%p %s %T@\n' | sort); }
runs_wine() { pgrep -s "$1" -f 'dyadex\.exe' >/dev/null; }

setsid bash "$top/scripts/dyadex.sh" >"$dir/first.txt" 2>&1 &
first=$!
# The demonstration is reconciled as it opens: tree 2 gets tree 1's letters.
if ! wait_for 120 test -f "$DYADEX_DEMO/BACKUP/LETTERS/SAM.TXT"; then
  echo "FAILED: the first copy did not reconcile its demonstration"
  cat "$dir/first.txt"
  exit 1
fi
# The user's own change while the first copy runs.
printf 'mine\r\n' > "$DYADEX_DEMO/DOCS/MINE.TXT"
before=$(listing)

setsid bash "$top/scripts/dyadex.sh" >"$dir/second.txt" 2>&1 &
second=$!
# Past the demonstration's making once it has started the program (which
# finds the first copy), or once it has ended.
wait_for 60 runs_wine "$second" || ! kill -0 "$second" 2>/dev/null
sleep 2
after=$(listing)

if [ "$before" != "$after" ]; then
  echo "FAILED: the second start changed the demonstration trees"
  diff <(printf '%s\n' "$before") <(printf '%s\n' "$after")
  exit 1
fi
if grep -q 'Read access denied' "$dir/first.txt" "$dir/second.txt"; then
  echo "FAILED: Wine's device notices reached the launcher's output"
  exit 1
fi
echo "demo launcher: the trees were left as they were"
