#!/usr/bin/env bash
# The launcher as cron runs it: a plain shell without a display, Linux
# paths for the script and the report file, and dyadexc's exit code passed
# through. Usage: launcher_test.sh <build-dir> (its bin and Wine prefix).
set -uo pipefail

build=$1
top=$(cd "$(dirname "$0")/../.." && pwd)
dir=/tmp/DXL$$
failures=0
trap 'rm -rf "$dir"' EXIT

fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

# Runs the launcher as cron would; the output goes to $dir/out.txt.
launch() {
  env -u DISPLAY -u WAYLAND_DISPLAY DYADEX_BUILD="$build" \
    DYADEX_WINEPREFIX="${WINEPREFIX:-$build/wineprefix}" \
    bash "$top/scripts/dyadexc.sh" "$@" </dev/null >"$dir/out.txt" 2>&1
}

# expect <case> <exit code> <text the output holds> -- <launcher arguments>
expect() {
  local name=$1 code=$2 text=$3 before=$failures
  shift 4
  launch "$@"
  local got=$?
  [ "$got" -eq "$code" ] || fail "$name: exit code $got, not $code"
  grep -qF -- "$text" "$dir/out.txt" || fail "$name: no \"$text\" in the output"
  [ "$failures" -eq "$before" ] && return 0
  cat "$dir/out.txt"
  return 1
}

mkdir -p "$dir/ONE/SUB" "$dir/TWO"
printf 'new' > "$dir/ONE/SUB/A.TXT"
win=$(printf 'z:%s' "${dir//\//\\}" | tr 'A-Z' 'a-z')
script() {  # <file> <options flags>
  printf '[Dyadex]\r\nVersion=2.00.16\r\nLogFileOn=0\r\n[Task 1]\r\nTaskName=Cron\r\nRecDir1=%s\\one\r\nRecDir2=%s\\two\r\nOptionsFlags=%s\r\n' \
    "$win" "$win" "$2" > "$1"
}
script "$dir/RUN.DYX" 00011110000
script "$dir/ASK.DYX" 10011111000

expect "preview" 0 "Needs copying to dir tree 2: SUB\\A.TXT" -- /preview "$dir/RUN.DYX"
[ ! -e "$dir/TWO/SUB" ] || fail "preview: it wrote into tree 2"
expect "questions, no terminal" 2 "Not answered:" -- "$dir/ASK.DYX"
[ ! -e "$dir/TWO/SUB" ] || fail "questions, no terminal: it wrote into tree 2"
# A relative script path and report file, from the caller's directory.
(cd "$dir" && expect "reconcile" 0 "Copied to dir tree 2: SUB\\A.TXT" -- \
  /report:plan.txt RUN.DYX) || failures=$((failures + 1))
[ "$(cat "$dir/TWO/SUB/A.TXT" 2>/dev/null)" = "new" ] || fail "reconcile: nothing copied"
grep -qP '^Cron\tSUB\\A.TXT\t1->2\tCopied to dir tree 2\t3$' "$dir/plan.txt" ||
  fail "reconcile: the report file lacks the copy's line"
expect "no such script" 3 "Message 209" -- "$dir/NONE.DYX"
expect "unknown switch" 4 "unknown switch /fast" -- /fast "$dir/RUN.DYX"

[ "$failures" -eq 0 ] && echo "launcher: all cases passed"
exit $((failures > 0))
